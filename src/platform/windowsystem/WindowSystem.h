#pragma once

#include <QRect>
#include <QString>

#include <xcb/xcb.h>

class QProcessEnvironment;
class QWidget;

// What a top-level window asks of the desktop about its place: the work
// area (the screen without panels and task bars), staying above all other
// windows, and being put at a place. On X11 (also under XWayland) the work
// area is the window manager's _NET_WORKAREA and the top state its
// _NET_WM_STATE_ABOVE; elsewhere the work area is the screen's available
// geometry and the top state Qt's stays-on-top hint.
//
// All places are in Qt's device-independent pixels and name a window's
// outer frame, as a move() of a top-level widget does.
class WindowSystem
{
public:
    WindowSystem();

    // The Qt platform to start on in the session env describes: "xcb" in a
    // Wayland session that offers XWayland, where a window may place itself
    // and stay on top, as a native Wayland window may not; empty where the
    // default serves, or where the user has chosen one (QT_QPA_PLATFORM).
    static QString platformForSession(const QProcessEnvironment &env);

    // The work area of the screen a window is on; the primary screen's for
    // a null window. Empty when there is no screen at all.
    QRect workArea(const QWidget *window = nullptr) const;

    // Keeps a top-level window above all others, or lets it go back among
    // them. A window not yet shown takes the state when it is.
    void setAlwaysOnTop(QWidget *window, bool onTop) const;
    // Whether the window manager holds a shown window above all others
    // now; off X11, whether the window has the stays-on-top hint.
    bool holdsAlwaysOnTop(const QWidget *window) const;

    // Places a top-level window: its frame at frame's position and of
    // frame's size, then the z-order: a window on top is asked above all
    // others once more (a window manager or the user may have let it go),
    // one not on top keeps its place in the stacking order.
    void place(QWidget *window, const QRect &frame, bool onTop) const;

private:
    xcb_atom_t atom(const char *name) const;
    // The X work area in the server's pixels; empty without one.
    QRect x11WorkArea() const;
    void sendNetWmState(const QWidget *window, bool add) const;

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    // Interned on first use: one round trip each, then kept for this
    // connection.
    mutable xcb_atom_t m_netWmState = XCB_NONE;
    mutable xcb_atom_t m_netWmStateAbove = XCB_NONE;
};
