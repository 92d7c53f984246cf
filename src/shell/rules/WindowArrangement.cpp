/*
 * Computes rectangles and points in the coordinates of the given area and moves no window itself.
 * Both tilings cut one axis with split() and keep the other whole; a count of zero or less gives
 * an empty list.
 */
#include "WindowArrangement.h"

namespace {

// Splits length into count parts; the first parts take the remainder so the
// parts fill the length exactly.
QList<QPair<int, int>> split(int start, int length, int count)
{
    QList<QPair<int, int>> parts;
    if (count <= 0)
        return parts;
    const int base = length / count;
    const int extra = length % count;
    int position = start;
    for (int i = 0; i < count; ++i) {
        // A length of 100 in 3 parts has base 33 and extra 1: sizes 34, 33 and 33, at offsets 0,
        // 34 and 67.
        const int size = base + (i < extra ? 1 : 0);
        parts.append({position, size});
        position += size;
    }
    return parts;
}

} // namespace

QList<QRect> WindowArrangement::tileHorizontally(const QRect &area, int count)
{
    QList<QRect> rects;
    for (const auto &[top, height] : split(area.top(), area.height(), count))
        rects.append(QRect(area.left(), top, area.width(), height));
    return rects;
}

QList<QRect> WindowArrangement::tileVertically(const QRect &area, int count)
{
    QList<QRect> rects;
    for (const auto &[left, width] : split(area.left(), area.width(), count))
        rects.append(QRect(left, area.top(), width, area.height()));
    return rects;
}

QList<QPoint> WindowArrangement::arrangeIcons(const QRect &area, const QList<QSize> &icons)
{
    QList<QPoint> places;
    int x = area.left();
    // QRect's bottom() is the last line inside the area, so the edge below it is one more.
    int rowBottom = area.bottom() + 1;
    int rowHeight = 0;
    for (const QSize &icon : icons) {
        // The first icon of a row never wraps, so one wider than the area still gets a place.
        if (x > area.left() && x + icon.width() > area.left() + area.width()) {
            x = area.left();
            rowBottom -= rowHeight;
            rowHeight = 0;
        }
        // The tallest icon sets how far up the next row starts.
        rowHeight = std::max(rowHeight, icon.height());
        places.append(QPoint(x, rowBottom - icon.height()));
        x += icon.width();
    }
    return places;
}
