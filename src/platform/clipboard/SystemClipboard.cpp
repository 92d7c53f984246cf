#include "SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The X server's answer to who owns CLIPBOARD; nullopt off X11 or when the
// server does not answer.
std::optional<xcb_window_t> x11ClipboardOwner()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    static constexpr char kName[] = "CLIPBOARD";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr),
        &std::free);
    if (!atom)
        return std::nullopt;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    if (!owner)
        return std::nullopt;
    return owner->owner;
}

} // namespace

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

// Qt stamps its claim with the time of the last X event it handled. When
// another program copied after that and this process has not yet handled
// the notification (it may well have read the new text already), the X
// server keeps the other owner and Qt only warns; so the claim is checked.
bool SystemClipboard::setText(const QString &text)
{
    m_hasText.reset();
    auto *content = new QMimeData;
    content->setText(text);
    m_clipboard->setMimeData(content, QClipboard::Clipboard);
    // Qt hands out its own content only while the server names it the owner.
    return m_clipboard->mimeData(QClipboard::Clipboard) == content;
}

bool SystemClipboard::clear()
{
    m_hasText.reset();
    m_clipboard->clear(QClipboard::Clipboard);
    const std::optional<xcb_window_t> owner = x11ClipboardOwner();
    return !owner || *owner == XCB_NONE;
}

bool SystemClipboard::hasText() const
{
    if (!m_hasText) {
        const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
        m_hasText = data && data->hasText();
    }
    return *m_hasText;
}

namespace {
// The names programs give rich text on the X clipboard.
const char *const RichTextFormats[] = {"text/rtf", "application/rtf", "text/richtext"};
}

QString SystemClipboard::richText() const
{
    const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return QString();
    for (const char *format : RichTextFormats) {
        const QByteArray bytes = data->data(QString::fromLatin1(format));
        // Byte for byte: an RTF reader reads its code page from the text.
        if (!bytes.isEmpty())
            return QString::fromLatin1(bytes);
    }
    return QString();
}

bool SystemClipboard::setRichText(const QString &rtf)
{
    m_hasText.reset();
    auto *content = new QMimeData;
    const QByteArray bytes = rtf.toLatin1();
    content->setData(QStringLiteral("text/rtf"), bytes);
    content->setData(QStringLiteral("application/rtf"), bytes);
    m_clipboard->setMimeData(content, QClipboard::Clipboard);
    return m_clipboard->mimeData(QClipboard::Clipboard) == content;
}

bool SystemClipboard::ownsClipboard() const
{
    return m_clipboard->ownsClipboard();
}
