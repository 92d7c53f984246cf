#pragma once

#include <QRect>

// A window that clsDockingHandler moves: its place, the work area of the
// desktop it is on, and its placement, all in pixels. The control bar is
// one; tests give a window that only records.
class DockingWindow
{
public:
    virtual ~DockingWindow() = default;

    // The window's outer place and size.
    virtual QRect dockingFrame() const = 0;
    // The desktop work area (the screen without the task bar); empty when
    // the system gives none.
    virtual QRect dockingWorkArea() const = 0;
    // Puts the window's frame at frame, kept above all other windows when
    // onTop is true.
    virtual void dockingPlace(const QRect &frame, bool onTop) = 0;
};
