#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QtGlobal>

#include <cstdlib>

constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kShiftL = 0xffe1;
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr xcb_keysym_t kCapsLock = 0xffe5;
constexpr xcb_keysym_t kF5 = 0xffc2;

// Another client of the same display: it types through XTEST and grabs keys
// of its own.
class X11KeyClient
{
public:
    X11KeyClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~X11KeyClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t code(xcb_keysym_t sym) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }

    void key(xcb_keysym_t sym, bool press)
    {
        xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code(sym),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void tap(xcb_keysym_t sym)
    {
        key(sym, true);
        key(sym, false);
    }
    // Ctrl (and Shift) held around one key.
    void chord(xcb_keysym_t sym, bool control = true, bool shift = false)
    {
        if (control)
            key(kControlL, true);
        if (shift)
            key(kShiftL, true);
        tap(sym);
        if (shift)
            key(kShiftL, false);
        if (control)
            key(kControlL, false);
    }

    bool grab(xcb_keysym_t sym, quint16 modifiers)
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, code(sym),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

    quint16 modifierState()
    {
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const quint16 mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }

private:
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
};

