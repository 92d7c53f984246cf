#include "Skin.h"

#include <QFile>
#include <QWidget>

bool Skin::LoadSkin(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_styleSheet = QString::fromUtf8(file.readAll());
    return !m_styleSheet.isEmpty();
}

bool Skin::ApplySkin(QWidget *window) const
{
    if (!window || m_styleSheet.isEmpty())
        return false;
    window->setStyleSheet(m_styleSheet);
    return true;
}

bool Skin::isInherited(const QWidget *widget) const
{
    if (m_styleSheet.isEmpty())
        return false;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->styleSheet() == m_styleSheet)
            return true;
    return false;
}
