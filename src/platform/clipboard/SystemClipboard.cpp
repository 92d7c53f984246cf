#include "SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

SystemClipboard::SystemClipboard(QObject *parent)
    : Clipboard(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::dataChanged, this, &Clipboard::changed);
}

QString SystemClipboard::text() const
{
    return m_clipboard->text(QClipboard::Clipboard);
}

void SystemClipboard::setText(const QString &text)
{
    m_clipboard->setText(text, QClipboard::Clipboard);
}

void SystemClipboard::clear()
{
    m_clipboard->clear(QClipboard::Clipboard);
}

bool SystemClipboard::hasText() const
{
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    return data && data->hasText();
}

bool SystemClipboard::ownsClipboard() const
{
    return m_clipboard->ownsClipboard();
}
