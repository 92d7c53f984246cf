/*
 * Finds a screen's work area and keeps windows above others, using raw X11 requests on Qt's own
 * connection where there is one. The constructor takes the connection and root window once; when
 * either is unset, the queries fall back to Qt's screen geometry and window flags. place() sizes
 * and moves a window and then hands over to setAlwaysOnTop(), which asks the window manager
 * through sendNetWmState(). holdsAlwaysOnTop() reads the state back from the server, as a request
 * may be refused. platformForSession() stands apart: it reads just the environment given to it and
 * needs no application object.
 */
#include "WindowSystem.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Null before the application object exists and on platforms other than X11. The constructor asks
// only once, so a WindowSystem made too early stays on the Qt fallbacks.
xcb_connection_t *applicationConnection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// _NET_WM_STATE's actions (EWMH).
constexpr quint32 kNetWmStateRemove = 0;
constexpr quint32 kNetWmStateAdd = 1;
// The request comes from a normal application.
constexpr quint32 kSourceApplication = 1;

const QScreen *screenOf(const QWidget *window)
{
    if (window)
        if (const QScreen *screen = window->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

WindowSystem::WindowSystem()
    : m_connection(applicationConnection())
{
    if (!m_connection)
        return;
    // Takes the first X screen's root. Without one m_root stays XCB_NONE, which the other methods
    // treat like a missing connection.
    const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    if (roots.rem)
        m_root = roots.data->root;
}

QString WindowSystem::platformForSession(const QProcessEnvironment &env)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    const bool wayland = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
                         || env.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    // XWayland is reached through DISPLAY, so a Wayland session without it keeps the default.
    // WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 gives "xcb".
    if (!wayland || env.value(QStringLiteral("DISPLAY")).isEmpty())
        return {};
    return QStringLiteral("xcb");
}

xcb_atom_t WindowSystem::atom(const char *name) const
{
    // Waits for the server's answer and needs a valid connection, which callers check first. The 0
    // lets the server create a name it does not know, so XCB_NONE here means that the request
    // failed. The reply belongs to the caller and must be freed.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

QRect WindowSystem::x11WorkArea() const
{
    if (!m_connection || m_root == XCB_NONE)
        return {};
    // The window manager gives one work area per virtual desktop; the
    // current desktop's is the one the user sees.
    quint32 desktop = 0;
    if (xcb_get_property_reply_t *current = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr)) {
        // A property that is not set comes back with another format and no data; desktop 0 is then
        // assumed.
        if (current->format == 32 && xcb_get_property_value_length(current) >= 4)
            desktop = *static_cast<const quint32 *>(xcb_get_property_value(current));
        std::free(current);
    }
    QRect area;
    // The offset counts 32-bit units and each desktop has four of them: desktop 2 starts at unit
    // 8. An offset past the property's end is an error without a reply, which leaves the area
    // empty.
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, desktop * 4, 4),
            nullptr)) {
        // Sixteen bytes are the full x, y, width and height; a shorter answer must not be read.
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
            const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply));
            area = QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
        }
        std::free(reply);
    }
    return area;
}

QRect WindowSystem::workArea(const QWidget *window) const
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return {};
    QRect area = x11WorkArea();
    if (area.isEmpty())
        return screen->availableGeometry();
    // The server counts device pixels; Qt's places are device independent.
    const qreal ratio = screen->devicePixelRatio();
    // At a ratio of 2, a work area of 3840 x 2096 at (0, 64) becomes 1920 x 1048 at (0, 32). This
    // has to come before the intersection below, since the screen's geometry is already device
    // independent.
    if (ratio > 0 && ratio != 1.0)
        area = QRect(int(std::lround(area.x() / ratio)), int(std::lround(area.y() / ratio)),
                     int(std::lround(area.width() / ratio)), int(std::lround(area.height() / ratio)));
    // With several monitors the X work area spans them all; the window's
    // own screen is what an edge of the desktop means to it.
    area &= screen->geometry();
    return area.isEmpty() ? screen->availableGeometry() : area;
}

void WindowSystem::setAlwaysOnTop(QWidget *window, bool onTop) const
{
    if (!window || !window->isWindow())
        return;
    // Qt keeps the hint and gives the window the state whenever it maps it;
    // overriding the widget's flags spares the hide and show that
    // setWindowFlags() would do.
    const Qt::WindowFlags flags = window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    // overrideWindowFlags() changes only the widget's own record, so an existing native window has
    // to be given the flags as well. Before the first show there may be none.
    if (flags != window->windowFlags()) {
        window->overrideWindowFlags(flags);
        if (QWindow *handle = window->windowHandle())
            handle->setFlags(flags);
    }
    // Asked of the window manager again even when the hint was set: the
    // user may have taken the state away through the window menu.
    if (window->isVisible())
        sendNetWmState(window, onTop);
}

bool WindowSystem::holdsAlwaysOnTop(const QWidget *window) const
{
    if (!window || !window->isWindow())
        return false;
    // Without a native window the server has no state to ask for, so the hint answers for what was
    // requested.
    if (!m_connection || m_root == XCB_NONE || !window->windowHandle())
        return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (m_netWmState == XCB_NONE) {
        m_netWmState = atom("_NET_WM_STATE");
        m_netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
    }
    if (m_netWmState == XCB_NONE || m_netWmStateAbove == XCB_NONE)
        return false;
    // Asks for up to 64 atoms. A window without the property gives format 0 and so counts as not
    // above.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, xcb_window_t(window->windowHandle()->winId()), m_netWmState,
                         XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool above = false;
    if (reply && reply->format == 32) {
        const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are three atoms.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count && !above; ++i)
            above = states[i] == m_netWmStateAbove;
    }
    std::free(reply);
    return above;
}

// Follows EWMH: a client changes the state of a mapped window by a message to the root window, not
// by writing the property itself. The window must not be null; setAlwaysOnTop() has checked that.
void WindowSystem::sendNetWmState(const QWidget *window, bool add) const
{
    if (!m_connection || m_root == XCB_NONE || !window->windowHandle())
        return;
    if (m_netWmState == XCB_NONE) {
        m_netWmState = atom("_NET_WM_STATE");
        m_netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
    }
    if (m_netWmState == XCB_NONE || m_netWmStateAbove == XCB_NONE)
        return;
    xcb_client_message_event_t message;
    // Clears the fields not set below too, as the whole event goes to the server.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->windowHandle()->winId());
    message.type = m_netWmState;
    message.data.data32[0] = add ? kNetWmStateAdd : kNetWmStateRemove;
    message.data.data32[1] = m_netWmStateAbove;
    message.data.data32[2] = 0;
    message.data.data32[3] = kSourceApplication;
    // The substructure masks on the root window are what bring the event to the window manager. No
    // reply is awaited, so the new state may show in holdsAlwaysOnTop() only later.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // xcb buffers requests; without the flush this one could wait until something else is sent.
    xcb_flush(m_connection);
}

void WindowSystem::place(QWidget *window, const QRect &frame, bool onTop) const
{
    if (!window || !window->isWindow())
        return;
    // The decoration's share of the frame, taken before the resize. A frame of 816 x 638 around a
    // window of 800 x 600 leaves 16 x 38, so a wanted frame of 1000 x 700 means an inner size of
    // 984 x 662.
    const QSize margins = window->frameGeometry().size() - window->size();
    const QSize inner = frame.size() - margins;
    // A frame smaller than the decoration gives a negative, invalid size; the window then keeps
    // its size but is still moved.
    if (inner.isValid() && inner != window->size())
        window->resize(inner);
    if (frame.topLeft() != window->frameGeometry().topLeft())
        window->move(frame.topLeft());
    setAlwaysOnTop(window, onTop);
    // Above all others once more; a window not on top keeps its place.
    if (onTop && window->isVisible())
        window->raise();
}
