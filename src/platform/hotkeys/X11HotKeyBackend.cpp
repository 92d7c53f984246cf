/*
 * Turns key combinations into passive grabs on every root window and reports their presses through
 * activated(). A request becomes a keysym and a modifier mask, the keysym is looked up as
 * keycodes, and each keycode is grabbed under four lock states. Presses come back through the
 * native event filter, which matches them against the granted entries in m_grabs and queues the
 * signal. Each entry keeps the keycodes and NumLock mask it was grabbed with, so it can be
 * released exactly even after the keyboard mapping has changed.
 */
#include "X11HotKeyBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSet>


#include <cstdlib>

namespace {

constexpr xcb_keysym_t kNumLockSym = 0xff7f;
// F1 to F35 have consecutive keysyms, so the others are reached by offset: F5 is 0xffbe + 4 =
// 0xffc2.
constexpr xcb_keysym_t kF1Sym = 0xffbe;
// The keyboard modifiers of an event's state; the rest are pointer buttons
// and the keyboard group.
constexpr quint16 kKeyboardModifiers = 0xff;
// The kinds of XKEYBOARD event that carry a new mapping (the extension's
// NewKeyboardNotify and MapNotify); its state events share the code.
constexpr quint8 kXkbNewKeyboardNotify = 0;
constexpr quint8 kXkbMapNotify = 1;

// Null without an application object or when Qt runs on another platform than X11; the connection
// belongs to Qt and is never closed here.
xcb_connection_t *applicationConnection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Letters and digits have their character code as keysym. Letters go in lower case, the symbol of
// the unshifted key: Key_A gives 0x61. Zero means the key is not supported.
xcb_keysym_t keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return kF1Sym + (key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QChar(char16_t(key)).toLower().unicode();
    return 0;
}

// Takes Alt as Mod1 and Meta as Mod4; Ctrl+Alt gives 0x04 | 0x08 = 0x0c. Other Qt modifiers, such
// as the keypad flag, are dropped.
quint16 modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

bool X11HotKeyBackend::available()
{
    return applicationConnection() != nullptr;
}

X11HotKeyBackend::X11HotKeyBackend(QObject *parent)
    : HotKeyBackend(parent)
    , m_connection(applicationConnection())
{
    if (!m_connection)
        return;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    // Needs m_symbols, so it follows the allocation above.
    m_numLock = numLockMask();
    // The request takes the name's length without the terminating zero, hence sizeof minus one.
    static constexpr char kXkb[] = "XKEYBOARD";
    if (xcb_query_extension_reply_t *xkb = xcb_query_extension_reply(
            m_connection, xcb_query_extension(m_connection, sizeof kXkb - 1, kXkb), nullptr)) {
        if (xkb->present)
            m_xkbEvent = xkb->first_event;
        std::free(xkb);
    }
    // One root per screen: a key is grabbed on all of them.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it))
        m_roots << it.data->root;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyBackend::~X11HotKeyBackend()
{
    // Without the application its display connection is gone, and the
    // server has dropped the grabs with it.
    if (m_connection && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        for (const Grab &grab : std::as_const(m_grabs))
            ungrab(grab);
        xcb_flush(m_connection);
    }
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

// NumLock is whichever modifier the Num_Lock key is mapped to; it is not
// the same bit on every server.
quint16 X11HotKeyBackend::numLockMask() const
{
    // The list ends with XCB_NO_SYMBOL and is the caller's to free. Without such a key the mask is
    // 0 and NumLock plays no part.
    xcb_keycode_t *numLockCodes = xcb_key_symbols_get_keycode(m_symbols, kNumLockSym);
    if (!numLockCodes)
        return 0;
    quint16 mask = 0;
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (reply) {
        // The map has eight rows, Shift to Mod5, of perModifier keycodes each; a zero code is an
        // unused slot. With two per row, a match at index 8 or 9 lies in row 4 and gives 1 << 4 =
        // 0x10, Mod2.
        const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
            for (int i = 0; i < perModifier && !mask; ++i) {
                const xcb_keycode_t code = map[modifier * perModifier + i];
                for (const xcb_keycode_t *n = numLockCodes; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        mask = quint16(1u << modifier);
                }
            }
        }
        std::free(reply);
    }
    std::free(numLockCodes);
    return mask;
}

bool X11HotKeyBackend::grab(int id, Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return grabAll({{id, modifiers, key}}).value(0);
}

QList<bool> X11HotKeyBackend::grabAll(const QList<Request> &requests)
{
    // Starts out all false, so a request skipped below is already answered as refused.
    QList<bool> granted(requests.size(), false);
    QList<Grab> grabs(requests.size());
    QList<QVector<xcb_void_cookie_t>> cookies(requests.size());
    QList<int> sent;
    QSet<int> sentIds;
    for (int i = 0; i < requests.size(); ++i) {
        const Request &request = requests[i];
        // An id asked for twice is taken once, as one grab() after another would.
        if (!m_connection || m_grabs.contains(request.id) || sentIds.contains(request.id)
            || !prepare(grabs[i], request.modifiers, request.key))
            continue;
        cookies[i] = sendGrab(grabs[i]);
        if (!cookies[i].isEmpty()) {
            sent << i;
            sentIds.insert(request.id);
        }
    }
    // Starts only after everything is sent, because the first check waits for the server. Only
    // granted entries reach m_grabs, so a refused id can be tried again.
    for (int i : std::as_const(sent)) {
        granted[i] = finishGrab(grabs[i], cookies[i]);
        if (granted[i])
            m_grabs.insert(requests[i].id, grabs[i]);
    }
    return granted;
}

bool X11HotKeyBackend::prepare(Grab &grab, Qt::KeyboardModifiers modifiers, Qt::Key key) const
{
    grab.keysym = keysymOf(key);
    if (!grab.keysym)
        return false;
    grab.modifiers = modifierMask(modifiers);
    return true;
}

bool X11HotKeyBackend::grabKeys(Grab &grab)
{
    const QVector<xcb_void_cookie_t> cookies = sendGrab(grab);
    return !cookies.isEmpty() && finishGrab(grab, cookies);
}

// Sends without waiting: one screen and one keycode make four requests. An empty result means that
// no key carries the symbol at present.
QVector<xcb_void_cookie_t> X11HotKeyBackend::sendGrab(Grab &grab)
{
    grab.numLock = m_numLock;
    grab.keycodes.clear();
    if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, grab.keysym)) {
        for (const xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
            grab.keycodes << *code;
        std::free(codes);
    }
    QVector<xcb_void_cookie_t> cookies;
    if (grab.keycodes.isEmpty())
        return cookies;

    // With NumLock at 0x10 these are 0, 0x10, 0x02 and 0x12. A grab matches the exact modifier
    // state, so each combination needs its own. With no NumLock mask the list merely repeats
    // itself.
    const quint16 locks[] = {0, grab.numLock, XCB_MOD_MASK_LOCK, quint16(grab.numLock | XCB_MOD_MASK_LOCK)};
    for (xcb_window_t root : std::as_const(m_roots)) {
        for (xcb_keycode_t code : std::as_const(grab.keycodes)) {
            for (quint16 lock : locks) {
                // owner_events false: the key comes to the grab even while
                // one of this program's own windows has the focus.
                cookies << xcb_grab_key_checked(m_connection, 0, root, grab.modifiers | lock, code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            }
        }
    }
    return cookies;
}

bool X11HotKeyBackend::finishGrab(Grab &grab, const QVector<xcb_void_cookie_t> &cookies)
{
    // Goes on after a refusal, so that every cookie's error is collected and freed.
    bool granted = true;
    for (const xcb_void_cookie_t &cookie : cookies) {
        // BadAccess: another client holds this combination.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            granted = false;
            std::free(error);
        }
    }
    if (!granted) {
        // Ungrabbing touches only this client's grabs, never the other's.
        ungrab(grab);
        grab.keycodes.clear();
        xcb_flush(m_connection);
    }
    return granted;
}

void X11HotKeyBackend::release(int id)
{
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.cend())
        return;
    // Comes before the erase, as it reads the entry. The flush then sends the requests, which have
    // no reply to wait for.
    ungrab(*it);
    m_grabs.erase(it);
    xcb_flush(m_connection);
}

void X11HotKeyBackend::ungrab(const Grab &grab)
{
    // Must list the same lock states as sendGrab, taken from the grab's own numLock and not from
    // m_numLock, which may be newer.
    const quint16 locks[] = {0, grab.numLock, XCB_MOD_MASK_LOCK, quint16(grab.numLock | XCB_MOD_MASK_LOCK)};
    for (xcb_window_t root : std::as_const(m_roots)) {
        for (xcb_keycode_t code : grab.keycodes) {
            for (quint16 lock : locks)
                xcb_ungrab_key(m_connection, code, root, grab.modifiers | lock);
        }
    }
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if (isMappingChange(event)) {
        // Once for a burst of changes, after Qt has read the new mapping.
        if (!m_mappingChangePending) {
            m_mappingChangePending = true;
            QMetaObject::invokeMethod(this, &X11HotKeyBackend::followMappingChange, Qt::QueuedConnection);
        }
        return false;
    }
    // The top bit only marks events sent by another client, so it is masked off.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    // Grabbed keys are reported on a root window; presses in the program's own windows go on to
    // Qt.
    if (!m_roots.contains(press->event))
        return false;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        const Grab &grab = it.value();
        // Ctrl with NumLock on arrives as 0x14; without the lock bits 0x12 it is 0x04, the mask
        // stored for Ctrl.
        const quint16 state = press->state & kKeyboardModifiers & ~(grab.numLock | XCB_MOD_MASK_LOCK);
        if (state == grab.modifiers && grab.keycodes.contains(press->detail)) {
            // The command may run a nested event loop; not from in here.
            const int id = it.key();
            QMetaObject::invokeMethod(this, [this, id] { emit activated(id); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

bool X11HotKeyBackend::isMappingChange(const xcb_generic_event_t *event) const
{
    const quint8 type = event->response_type & ~0x80;
    // A new order of the pointer buttons moves no keys.
    if (type == XCB_MAPPING_NOTIFY)
        return reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER;
    // Zero means the server has no XKEYBOARD extension.
    if (!m_xkbEvent || type != m_xkbEvent)
        return false;
    // The second byte of every XKEYBOARD event names its kind.
    const quint8 kind = reinterpret_cast<const quint8 *>(event)[1];
    return kind == kXkbNewKeyboardNotify || kind == kXkbMapNotify;
}

void X11HotKeyBackend::followMappingChange()
{
    // Cleared first, so that a change arriving from now on queues another run.
    m_mappingChangePending = false;
    xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_connection);
    m_numLock = numLockMask();
    // All old grabs go before any new one is made: a key may have moved to a keycode another entry
    // held, and a later ungrab would take the new grab away.
    for (Grab &grab : m_grabs)
        ungrab(grab);
    // A key that finds no place now stays registered without keys, and the
    // next change tries it again.
    for (Grab &grab : m_grabs)
        grabKeys(grab);
    xcb_flush(m_connection);
}
