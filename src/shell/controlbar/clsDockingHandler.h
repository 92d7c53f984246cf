#pragma once

class DockingWindow;

// Moves a window as the user drags it, snapping it to the edges of the
// desktop's work area, and keeps it above all others when asked. Positions
// are in twips; the window is placed in whole pixels.
//
// Near an edge (within SnapDistance) the window is put exactly on it and
// held there: further moves along that axis are ignored until the pointer
// has gone more than SnapDistance away from where the window would be, and
// the window then jumps to the pointer again. The edges are looked at in
// the order bottom, top, right, left, so that for a window at least as
// large as the work area the top and the left edge win. The held edges
// carry over from one drag to the next.
class clsDockingHandler
{
public:
    // The z-order of every placement.
    enum InsertAfter { Topmost = -1, NotTopmost = -2 };

    // Twips per pixel of the screen, horizontally and vertically; the
    // primary screen's when not given.
    clsDockingHandler();
    clsDockingHandler(double twipsPerPixelX, double twipsPerPixelY);

    // A left-button press on the window's background, X and Y the pointer's
    // place inside the window in twips: takes the work area for this drag.
    void StartDockDrag(float X, float Y);
    // A pointer move while the left button is down on the background.
    void UpdateDockDrag(float X, float Y);

    void setParentForm(DockingWindow *window) { m_parentForm = window; }
    DockingWindow *ParentForm() const { return m_parentForm; }

    // Setting it places the window again at once.
    void setAlwaysOnTop(bool value);
    bool AlwaysOnTop() const { return m_alwaysOnTop; }

    // How near an edge counts as at the edge, in twips (both axes).
    void setSnapDistance(int twips) { m_snapDistance = twips; }
    int SnapDistance() const { return m_snapDistance; }

    // The state of the current or last drag, for those who watch it.
    struct WorkArea
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    const WorkArea &workArea() const { return m_workArea; }
    bool snappedLeft() const { return m_snappedLeft; }
    bool snappedTop() const { return m_snappedTop; }
    bool snappedRight() const { return m_snappedRight; }
    bool snappedBottom() const { return m_snappedBottom; }
    InsertAfter insertAfter() const { return m_insertAfter; }

private:
    struct Frame
    {
        double left;
        double top;
        double width;
        double height;
    };
    Frame frameInTwips() const;
    void place(double left, double top, double width, double height);

    double m_twipsPerPixelX;
    double m_twipsPerPixelY;
    DockingWindow *m_parentForm = nullptr;
    bool m_alwaysOnTop = false;
    int m_snapDistance;
    float m_dragStartX = 0;
    float m_dragStartY = 0;
    WorkArea m_workArea;
    bool m_snappedLeft = false;
    bool m_snappedTop = false;
    bool m_snappedRight = false;
    bool m_snappedBottom = false;
    InsertAfter m_insertAfter = NotTopmost;
};
