/*
 * Opens its own connection to the X display, so its key events, grabs and remappings come from
 * outside the program's own connection. Callers name keys by keysym, and code() turns these into
 * keycodes through a cached symbol table. Typing and remapping end with a round trip through
 * sync(), so the server has handled them on return. A moved key is remembered until
 * restoreMapping() puts it back, at the latest in the destructor.
 */
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QtGlobal>

#include <cstdlib>
#include <vector>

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
        // The keyboard mapping belongs to the server and would outlast this client, so it is put
        // back while the connection still exists.
        restoreMapping();
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t code(xcb_keysym_t sym) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        // A keysym found on several keys yields the first of them, and one found on no key yields
        // 0.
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
        // The checked form waits for the server's answer, an error if another client already holds
        // this combination. The grab stays on the keycode sym has now, even if sym moves later.
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, code(sym),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

    // Moves sym from its key to one that carried no symbol, as a user's
    // remapping does; false when no key is free. restoreMapping() undoes it.
    bool moveToSpareKey(xcb_keysym_t sym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        if (!reply)
            return false;
        const int perKey = reply->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        m_movedFrom = code(sym);
        m_movedTo = 0;
        // Rows start at the lowest keycode: with first 8 and perKey 7, the symbols of keycode 10
        // begin at index 14. The search ends at the first row that is all zero.
        for (int i = 0; i < count && !m_movedTo; ++i) {
            bool empty = true;
            for (int j = 0; j < perKey; ++j)
                empty = empty && syms[i * perKey + j] == 0;
            if (empty)
                m_movedTo = xcb_keycode_t(first + i);
        }
        if (m_movedFrom && m_movedTo) {
            m_perKey = perKey;
            const xcb_keysym_t *from = syms + (m_movedFrom - first) * perKey;
            m_movedRow.assign(from, from + perKey);
            std::vector<xcb_keysym_t> row(perKey, 0);
            setRow(m_movedFrom, row);
            row[0] = sym;
            setRow(m_movedTo, row);
        }
        std::free(reply);
        return m_movedFrom && m_movedTo;
    }
    void restoreMapping()
    {
        // Zeroing m_movedTo below makes a second call, such as the destructor's, do nothing.
        if (!m_movedTo)
            return;
        setRow(m_movedFrom, m_movedRow);
        setRow(m_movedTo, std::vector<xcb_keysym_t>(m_perKey, 0));
        m_movedTo = 0;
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
    void setRow(xcb_keycode_t keycode, const std::vector<xcb_keysym_t> &row)
    {
        xcb_change_keyboard_mapping(m_connection, 1, keycode, quint8(row.size()), row.data());
        sync();
        // The table caches the mapping, so code() needs a fresh one to find a symbol at its new
        // key.
        xcb_key_symbols_free(m_symbols);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }

    void sync()
    {
        // The server handles a client's requests in order, so once this reply arrives the earlier
        // ones are done. The focus itself is not used.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    xcb_keycode_t m_movedFrom = 0;
    xcb_keycode_t m_movedTo = 0;
    int m_perKey = 0;
    std::vector<xcb_keysym_t> m_movedRow;
};

