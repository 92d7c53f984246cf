/*
 * Measures from outside how long a window's event handling stalls, by sending it pings over a
 * separate X connection and timing the replies. A background thread sends one ping, waits for its
 * reply, records the round trip, pauses and repeats. That thread shares the send time, the waiting
 * flag, the maximum and the count with the callers under one mutex. Read the results before
 * stopping, since a ping cut off by the stop is dropped from them.
 */
#pragma once

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

// How long a window's interface thread takes to answer, from outside: the
// window manager's ping (_NET_WM_PING), sent every 20 ms on a connection
// of its own, one at a time; Qt answers it on the interface thread. The
// longest round trip since start() or reset() tells the longest time the
// window did not answer.
class WindowPing
{
public:
    ~WindowPing() { stop(); }

    // After false no thread runs, and stop() still releases the connection.
    bool start(uint32_t window)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (!m_connection || xcb_connection_has_error(m_connection))
            return false;
        m_window = window;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        // Qt answers to the root window for those who watch its structure.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        // Started last: the thread reads the connection, window and atoms without a lock, and the
        // root's events must be selected before the first reply can arrive.
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop()
    {
        // Join before disconnecting, because the thread uses the connection until it ends. The
        // null pointer at the end lets the destructor call this again.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

    void reset()
    {
        // A ping in flight keeps its send time, so its whole wait still counts after the reset.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_longest = 0;
        m_answered = 0;
    }

    // The longest wait for an answer, a ping still waiting included, in ms.
    double longestMs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Lets a stall show before it ends: with a longest of 120 ms and a ping sent 300 ms ago,
        // the result is 300.
        const double waiting = m_waiting ? ms(Clock::now() - m_sent) : 0;
        return std::max(m_longest, waiting);
    }
    int answered() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answered;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    // Creates the atom if the server lacks it; gives XCB_ATOM_NONE when no reply comes.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    void run()
    {
        uint32_t stamp = 1;
        while (!m_stop) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = m_window;
            event.type = m_protocols;
            event.data.data32[0] = m_ping;
            // A new number for each ping, so that only the reply to this one ends the wait.
            event.data.data32[1] = ++stamp;
            event.data.data32[2] = m_window;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sent = Clock::now();
                m_waiting = true;
            }
            // With an empty event mask the X server delivers the event to the client that created
            // the window.
            xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
            xcb_flush(m_connection);
            bool answered = false;
            while (!answered && !m_stop) {
                // The 50 ms limit lets the loop notice m_stop even when the window stays silent.
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&fd, 1, 50);
                while (xcb_generic_event_t *e = xcb_poll_for_event(m_connection)) {
                    // The top bit marks events sent by another client, as the replies are, so it
                    // is masked off before comparing.
                    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                        answered = answered || (m->data.data32[0] == m_ping && m->data.data32[1] == stamp);
                    }
                    std::free(e);
                }
                if (xcb_connection_has_error(m_connection))
                    return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_waiting = false;
                if (answered) {
                    m_longest = std::max(m_longest, ms(Clock::now() - m_sent));
                    ++m_answered;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_window = 0;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0;
    xcb_atom_t m_ping = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Clock::time_point m_sent;
    bool m_waiting = false;
    double m_longest = 0;
    int m_answered = 0;
};
