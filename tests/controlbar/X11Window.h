#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// What the window manager says about windows, read from the X server on a
// connection of the test's own, and a panel that takes the bottom of the
// screen as a task bar does.
class X11Window
{
public:
    X11Window() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~X11Window()
    {
        if (m_panel != XCB_NONE)
            xcb_destroy_window(m_connection, m_panel);
        xcb_disconnect(m_connection);
    }
    X11Window(const X11Window &) = delete;
    X11Window &operator=(const X11Window &) = delete;

    bool connected() const { return m_root != XCB_NONE; }

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    // A property of 32-bit values (atoms, windows, cardinals).
    QList<quint32> values(xcb_window_t window, const char *property) const
    {
        QList<quint32> out;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                out << data[i];
        }
        std::free(reply);
        return out;
    }

    // The window the window manager holds active; XCB_NONE for none.
    xcb_window_t activeWindow() const
    {
        const QList<quint32> active = values(m_root, "_NET_ACTIVE_WINDOW");
        return active.isEmpty() ? xcb_window_t(XCB_NONE) : xcb_window_t(active.first());
    }

    // The window manager holds the window above all others.
    bool isAbove(xcb_window_t window) const
    {
        return values(window, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_ABOVE"));
    }

    // Asks the window manager to put a window above the others or to let
    // it go, as the user does through the window menu.
    void setAbove(xcb_window_t window, bool above)
    {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_WM_STATE");
        message.data.data32[0] = above ? 1 : 0;
        message.data.data32[1] = atom("_NET_WM_STATE_ABOVE");
        message.data.data32[3] = 2; // from the user
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

    // Whether lower lies below upper in the window manager's stacking order.
    bool stackedAbove(xcb_window_t upper, xcb_window_t lower) const
    {
        const QList<quint32> order = values(m_root, "_NET_CLIENT_LIST_STACKING"); // bottom to top
        const qsizetype u = order.indexOf(upper);
        const qsizetype l = order.indexOf(lower);
        return u >= 0 && l >= 0 && u > l;
    }

    // A dock along the bottom of the screen that keeps height pixels to
    // itself, as a task bar does.
    void addBottomPanel(const QRect &screen, int height)
    {
        m_panel = xcb_generate_id(m_connection);
        const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_panel, m_root, qint16(screen.x()),
                          qint16(screen.bottom() + 1 - height), quint16(screen.width()), quint16(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &dock);
        const quint32 strut[12] = {0, 0, 0, quint32(height), 0, 0, 0, 0, 0, 0, quint32(screen.x()),
                                   quint32(screen.right())};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                            32, 4, strut);
        xcb_map_window(m_connection, m_panel);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_panel = XCB_NONE;
};
