/*
 * Reads the window's frame in pixels, works out each move in twips and hands the new place back in
 * pixels. StartDockDrag has to come first, since it records the press point and the work area that
 * UpdateDockDrag measures against. One flag for each edge tells whether a move may snap, stays
 * held or breaks free. The window is not owned here.
 */
#include "clsDockingHandler.h"

#include "DockingWindow.h"
#include "Twips.h"

#include <cmath>

namespace {

// The default snap distance, in pixels.
constexpr int kSnapPixels = 10;

int rounded(double value)
{
    return int(std::lround(value));
}

} // namespace

clsDockingHandler::clsDockingHandler()
    : clsDockingHandler(Twips::twipsPerPixelX(), Twips::twipsPerPixelY())
{
}

// The snap distance comes from the horizontal scale and serves both axes: at 15 twips per pixel,
// 10 pixels make 150 twips.
clsDockingHandler::clsDockingHandler(double twipsPerPixelX, double twipsPerPixelY)
    : m_twipsPerPixelX(twipsPerPixelX)
    , m_twipsPerPixelY(twipsPerPixelY)
    , m_snapDistance(rounded(kSnapPixels * twipsPerPixelX))
{
}

// Needs a parent form, as place does; the callers test for it first.
clsDockingHandler::Frame clsDockingHandler::frameInTwips() const
{
    const QRect frame = m_parentForm->dockingFrame();
    return {frame.x() * m_twipsPerPixelX, frame.y() * m_twipsPerPixelY, frame.width() * m_twipsPerPixelX,
            frame.height() * m_twipsPerPixelY};
}

void clsDockingHandler::place(double left, double top, double width, double height)
{
    m_parentForm->dockingPlace(QRect(rounded(left / m_twipsPerPixelX), rounded(top / m_twipsPerPixelY),
                                     rounded(width / m_twipsPerPixelX), rounded(height / m_twipsPerPixelY)),
                               m_insertAfter == Topmost);
}

void clsDockingHandler::StartDockDrag(float X, float Y)
{
    // Without a work area the last one stays.
    if (m_parentForm) {
        const QRect area = m_parentForm->dockingWorkArea();
        if (!area.isEmpty()) {
            m_workArea.left = rounded(area.x() * m_twipsPerPixelX);
            m_workArea.top = rounded(area.y() * m_twipsPerPixelY);
            // Right and bottom lie just past the last pixel, so a window flush with the edge has a
            // gap of 0.
            m_workArea.right = rounded((area.x() + area.width()) * m_twipsPerPixelX);
            m_workArea.bottom = rounded((area.y() + area.height()) * m_twipsPerPixelY);
        }
    }
    m_dragStartX = X;
    m_dragStartY = Y;
}

void clsDockingHandler::UpdateDockDrag(float X, float Y)
{
    if (!m_parentForm)
        return;
    // X and Y are relative to the window, so the start point stays fixed during a drag. Pressed at
    // 300 and now at 345, the window moves 45 and the pointer is at 300 in it again. While an edge
    // holds the window, the difference grows instead, which is how the release is noticed.
    const int dx = rounded(X - m_dragStartX);
    const int dy = rounded(Y - m_dragStartY);
    if (dx == 0 && dy == 0)
        return;

    const Frame window = frameInTwips();
    int newLeft = rounded(window.left + dx);
    int newTop = rounded(window.top + dy);

    // The gaps of the candidate place, before any edge moves it.
    const double gapRight = m_workArea.right - (window.width + newLeft);
    const double gapLeft = newLeft - m_workArea.left;
    const double gapBottom = m_workArea.bottom - (window.height + newTop);
    const double gapTop = newTop - m_workArea.top;
    const double snap = m_snapDistance;

    // Take a snap of 150, a work area bottom of 15000 and a height of 3000. A candidate top of
    // 11900 leaves a gap of 100, so the window goes to 12000 and is held. A later dy of -100 keeps
    // it there; -200 gives a gap of 200, clears the flag and leaves newTop at 11800.
    if (!m_snappedBottom) {
        if (std::abs(gapBottom) <= snap) {
            newTop = rounded(m_workArea.bottom - window.height);
            m_snappedBottom = true;
        }
    } else if (std::abs(gapBottom) > snap) {
        m_snappedBottom = false;
    } else {
        newTop = rounded(window.top);
    }

    // Tests the candidate's gap, not the newTop set above, and may overwrite that value.
    if (!m_snappedTop) {
        if (std::abs(gapTop) <= snap) {
            newTop = m_workArea.top;
            m_snappedTop = true;
        }
    } else if (std::abs(gapTop) > snap) {
        m_snappedTop = false;
    } else {
        newTop = rounded(window.top);
    }

    // The horizontal axis has its own flags, so a window can be held in a corner by two edges.
    if (!m_snappedRight) {
        if (std::abs(gapRight) <= snap) {
            newLeft = rounded(m_workArea.right - window.width);
            m_snappedRight = true;
        }
    } else if (std::abs(gapRight) > snap) {
        m_snappedRight = false;
    } else {
        newLeft = rounded(window.left);
    }

    if (!m_snappedLeft) {
        if (std::abs(gapLeft) <= snap) {
            newLeft = m_workArea.left;
            m_snappedLeft = true;
        }
    } else if (std::abs(gapLeft) > snap) {
        m_snappedLeft = false;
    } else {
        newLeft = rounded(window.left);
    }

    place(newLeft, newTop, window.width, window.height);
}

void clsDockingHandler::setAlwaysOnTop(bool value)
{
    m_alwaysOnTop = value;
    // Set before place, which reads it. Without a window the choice is only stored and takes
    // effect at the next placement.
    m_insertAfter = value ? Topmost : NotTopmost;
    if (!m_parentForm)
        return;
    const Frame window = frameInTwips();
    place(window.left, window.top, window.width, window.height);
}
