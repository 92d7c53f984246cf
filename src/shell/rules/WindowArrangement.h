#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Geometry of the window commands of "&Fenster" that the MDI area does not
// offer itself: tiling one above the other or side by side, and lining up
// the icons of minimised windows along the bottom edge.
class WindowArrangement
{
public:
    // count windows stacked from top to bottom, each the area's full width.
    static QList<QRect> tileHorizontally(const QRect &area, int count);
    // count windows side by side, each the area's full height.
    static QList<QRect> tileVertically(const QRect &area, int count);
    // Icons of the given sizes in rows from the bottom left, a new row above
    // when the area's width is used up.
    static QList<QPoint> arrangeIcons(const QRect &area, const QList<QSize> &icons);
};
