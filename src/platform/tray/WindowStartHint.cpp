/*
 * Rewrites a window's WM_HINTS property over the application's own xcb connection so that its
 * initial state reads normal. The property is read first and written back whole with only the
 * state flag and the state field changed, so the other hints survive.
 */
#include "WindowStartHint.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace WindowStartHint {

void setNormal(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // The handle is tested before winId() is called, because winId() would create a native window
    // that is not there yet.
    if (!connection || !window || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // WM_HINTS (ICCCM 4.1.2.4): nine 32-bit fields, the flags first, the
    // initial state third; the state counts only with StateHint set.
    constexpr quint32 StateHint = 1u << 1;
    constexpr quint32 NormalState = 1;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
                               nullptr),
        &std::free);
    quint32 hints[9] = {};
    if (reply && reply->format == 32) {
        // The length is in bytes: 32 bytes give 8 values, and the ninth field stays zero.
        const int count = qMin(9, xcb_get_property_value_length(reply.get()) / 4);
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < count; ++i)
            hints[i] = values[i];
    }
    if ((hints[0] & StateHint) && hints[2] == NormalState)
        return;
    hints[0] |= StateHint;
    hints[2] = NormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // xcb buffers requests, so the change is pushed out here.
    xcb_flush(connection);
}

} // namespace WindowStartHint
