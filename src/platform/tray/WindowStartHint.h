#pragma once

class QWindow;

// The state a window asks the window manager for when it is mapped (the
// initial state of its X11 WM_HINTS). Qt sets it to iconic when a window is
// shown minimised, and leaves it so after the window has been hidden and
// the widget has gone back to normal: shown again, the window manager would
// iconify it at once.
namespace WindowStartHint {

// Makes the next map of the window a normal one. Does nothing off X11 or
// for a window without a native handle.
void setNormal(QWindow *window);

} // namespace WindowStartHint
