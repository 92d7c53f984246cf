#include "SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

SystemClipboard::SystemClipboard(QObject *parent)
    : Clipboard(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::dataChanged, this, [this] {
        m_hasText.reset();
        emit changed();
    });
}

QString SystemClipboard::text() const
{
    return m_clipboard->text(QClipboard::Clipboard);
}

void SystemClipboard::setText(const QString &text)
{
    m_hasText.reset();
    m_clipboard->setText(text, QClipboard::Clipboard);
}

void SystemClipboard::clear()
{
    m_hasText.reset();
    m_clipboard->clear(QClipboard::Clipboard);
}

bool SystemClipboard::hasText() const
{
    if (!m_hasText) {
        const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
        m_hasText = data && data->hasText();
    }
    return *m_hasText;
}

bool SystemClipboard::ownsClipboard() const
{
    return m_clipboard->ownsClipboard();
}
