/*
 * Supplies toolbar pictures through Qt's icon engine interface. A key becomes a QIcon holding an
 * engine for one glyph, and each paint goes either to the desktop theme's icon or to a vector
 * drawing made on the spot. The theme look-up happens once per engine, and its answer, a null icon
 * included, decides the route of every later paint. A pixmap request is the same paint onto a
 * transparent pixmap, so both ways of asking give the same picture.
 */
#include "ToolbarIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

ToolbarIconEngine::ToolbarIconEngine(Glyph glyph)
    : m_glyph(glyph)
{
}

QIcon ToolbarIconEngine::forKey(const QString &key)
{
    static const struct
    {
        const char *key;
        Glyph glyph;
    } keys[] = {
        {"New", Glyph::New},   {"Open", Glyph::Open},   {"Save", Glyph::Save},   {"Print", Glyph::Print},
        {"Cut", Glyph::Cut},   {"Copy", Glyph::Copy},   {"Paste", Glyph::Paste}, {"Web", Glyph::Web},
        {"Back", Glyph::Back}, {"Forward", Glyph::Forward}, {"Stop", Glyph::Stop}, {"Refresh", Glyph::Refresh},
        {"Search", Glyph::Search},
    };
    // The match is exact and case-sensitive: "Save" finds its glyph, "save" gives the null icon.
    // The QIcon takes ownership of the engine made for it.
    for (const auto &entry : keys)
        if (key == QLatin1String(entry.key))
            return QIcon(new ToolbarIconEngine(entry.glyph));
    return QIcon();
}

QString ToolbarIconEngine::themeName(Glyph glyph)
{
    // These are names of the freedesktop icon naming convention. With no default label, a compiler
    // that checks switches can point out a Glyph added without a name.
    switch (glyph) {
    case Glyph::New: return QStringLiteral("document-new");
    case Glyph::Open: return QStringLiteral("document-open");
    case Glyph::Save: return QStringLiteral("document-save");
    case Glyph::Print: return QStringLiteral("document-print");
    case Glyph::Cut: return QStringLiteral("edit-cut");
    case Glyph::Copy: return QStringLiteral("edit-copy");
    case Glyph::Paste: return QStringLiteral("edit-paste");
    case Glyph::Web: return QStringLiteral("internet-web-browser");
    case Glyph::Back: return QStringLiteral("go-previous");
    case Glyph::Forward: return QStringLiteral("go-next");
    case Glyph::Stop: return QStringLiteral("process-stop");
    case Glyph::Refresh: return QStringLiteral("view-refresh");
    case Glyph::Search: return QStringLiteral("edit-find");
    }
    return QString();
}

QIconEngine *ToolbarIconEngine::clone() const
{
    // Only the glyph is carried over; the copy asks the theme again when it is first painted.
    return new ToolbarIconEngine(m_glyph);
}

const QIcon &ToolbarIconEngine::themeIcon()
{
    // The flag is set before the look-up, so a miss is remembered as well as a hit and the early
    // return below is not tried again on the next paint.
    if (!m_themeAsked) {
        m_themeAsked = true;
        // Without a desktop's theme Qt falls back to hicolor, which holds
        // programs' own icons and none of these; its first look-up reads
        // the theme's index (some milliseconds of the first paint) to find
        // nothing.
        const QString theme = QIcon::themeName();
        if (theme.isEmpty() || theme == QLatin1String("hicolor"))
            return m_theme;
        // When the theme lacks this name m_theme stays null, which paint() takes as the sign to
        // draw the glyph itself.
        if (QIcon::hasThemeIcon(themeName(m_glyph)))
            m_theme = QIcon::fromTheme(themeName(m_glyph));
    }
    return m_theme;
}

QPixmap ToolbarIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined until filled, and the glyph leaves much of its box
    // uncovered.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

void ToolbarIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const QIcon &theme = themeIcon();
    if (!theme.isNull()) {
        theme.paint(painter, rect, Qt::AlignCenter, mode, state);
        return;
    }
    // Drawn on a pixmap of its own, so that the disabled look can be made from the finished
    // picture and the caller's painter keeps its pen and transform.
    QPixmap drawn(rect.size());
    drawn.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the pixmap is read or replaced below.
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        drawGlyph(p, QRectF(QPointF(0, 0), QSizeF(rect.size())));
    }
    // Only the disabled mode changes the drawing; the other modes and both states show it as it
    // is. The style and palette need an application object, hence the test of qApp.
    if (mode == QIcon::Disabled && qApp) {
        QStyleOption option;
        option.palette = QApplication::palette();
        drawn = QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
    }
    painter->drawPixmap(rect.topLeft(), drawn);
}

// Flat pictures on a 16-unit grid: dark outlines, light fills, one accent.
void ToolbarIconEngine::drawGlyph(QPainter &p, const QRectF &box) const
{
    // The grid is fitted to the shorter side and centred. A 32 by 16 box gives s = 1 and an offset
    // of (16, 8) - (8, 8) = (8, 0); a 24 by 24 box gives s = 1.5 and no offset. The translation
    // comes before the scaling because the offset is in the box's units, not the grid's.
    const qreal s = qMin(box.width(), box.height()) / 16.0;
    p.translate(box.center() - QPointF(8 * s, 8 * s));
    p.scale(s, s);
    const QColor ink(0x2e, 0x34, 0x40);
    const QColor paper(0xfa, 0xfa, 0xf5);
    const QColor accent(0x3d, 0x6f, 0xa8);
    // The width is in grid units and grows with the picture: 1.5 pixels at a size of 24. Most
    // edges lie on half units, so that at 16 pixels a one-unit line fills whole pixels.
    QPen pen(ink, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);

    // A sheet with its top right corner cut off by 3 units, and two lines for the fold. page(3.5,
    // 1.5, 9, 13) cuts from (9.5, 1.5) to (12.5, 4.5). It uses the current pen and leaves the
    // brush set to paper, so callers set their brush again afterwards.
    auto page = [&](qreal x, qreal y, qreal w, qreal h) {
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + w - 3, y);
        path.lineTo(x + w, y + 3);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.closeSubpath();
        p.setBrush(paper);
        p.drawPath(path);
        p.drawLine(QPointF(x + w - 3, y), QPointF(x + w - 3, y + 3));
        p.drawLine(QPointF(x + w - 3, y + 3), QPointF(x + w, y + 3));
    };

    switch (m_glyph) {
    case Glyph::New:
        page(3.5, 1.5, 9, 13);
        p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.5, 9.5), QPointF(11.5, 14.5));
        p.drawLine(QPointF(9, 12), QPointF(14, 12));
        break;
    case Glyph::Open:
        p.setBrush(QColor(0xe8, 0xc3, 0x6a));
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
        p.drawRect(QRectF(1.5, 5.5, 13, 8));
        p.setBrush(QColor(0xf3, 0xd9, 0x8f));
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        break;
    case Glyph::Save:
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.drawRect(QRectF(3.5, 9, 9, 5.5));
        p.setBrush(ink);
        p.drawRect(QRectF(9.5, 2.5, 1.5, 3));
        break;
    case Glyph::Print:
        page(4.5, 1.5, 7, 5);
        p.setBrush(QColor(0xb8, 0xbe, 0xc8));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        // Drawn after the body, whose lower edge at 12.5 it overlaps from 10.5 on, so the sheet
        // seems to come out of it.
        page(4.5, 10.5, 7, 4);
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12.5, 8.5), 0.8, 0.8);
        break;
    case Glyph::Cut:
        p.drawLine(QPointF(4, 1.5), QPointF(10.5, 11));
        p.drawLine(QPointF(12, 1.5), QPointF(5.5, 11));
        // The rings come after the blades to cover their ends: (10.5, 11) is about 1.8 from the
        // centre (11.5, 12.5), within the radius of 2.3.
        p.setBrush(paper);
        p.setPen(QPen(accent, 1.4));
        p.drawEllipse(QPointF(4.5, 12.5), 2.3, 2.3);
        p.drawEllipse(QPointF(11.5, 12.5), 2.3, 2.3);
        break;
    case Glyph::Copy:
        page(1.5, 1.5, 8, 10);
        page(6.5, 4.5, 8, 10);
        break;
    case Glyph::Paste:
        p.setBrush(QColor(0xc8, 0x9b, 0x5c));
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1, 1);
        p.setBrush(QColor(0xb8, 0xbe, 0xc8));
        p.drawRoundedRect(QRectF(5.5, 1.5, 5, 2.5), 0.8, 0.8);
        page(5.5, 6.5, 7, 7.5);
        break;
    case Glyph::Web:
        p.setBrush(QColor(0xd7, 0xe6, 0xf5));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 1.0));
        p.drawEllipse(QPointF(8, 8), 2.8, 6.5);
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // 200 to 340 degrees is the lower side of the upper ellipse, 20 to 160 the upper side of
        // the lower one, so both curves bulge towards the middle.
        p.drawArc(QRectF(2.5, 1.5, 11, 5), 200 * 16, 140 * 16);
        p.drawArc(QRectF(2.5, 9.5, 11, 5), 20 * 16, 140 * 16);
        break;
    case Glyph::Back:
    case Glyph::Forward: {
        QPolygonF arrow({QPointF(1.5, 8), QPointF(8, 2), QPointF(8, 5.5), QPointF(14.5, 5.5),
                         QPointF(14.5, 10.5), QPointF(8, 10.5), QPointF(8, 14)});
        // Forward is Back mirrored about x = 8: the tip at 1.5 moves to 14.5, and points at 8
        // stay.
        if (m_glyph == Glyph::Forward)
            for (QPointF &point : arrow)
                point.setX(16 - point.x());
        p.setBrush(accent);
        p.drawPolygon(arrow);
        break;
    }
    case Glyph::Stop: {
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right. The
            // first corner is at about (14.0, 10.5).
            const qreal angle = (22.5 + 45 * i) * M_PI / 180;
            octagon << QPointF(8 + 6.5 * std::cos(angle), 8 + 6.5 * std::sin(angle));
        }
        p.setBrush(QColor(0xc0, 0x39, 0x2b));
        p.drawPolygon(octagon);
        p.setPen(QPen(paper, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    }
    case Glyph::Refresh:
        p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The arc runs from 60 to 340 degrees, leaving a gap of 80 at the right. Its start, about
        // (10.8, 3.2), lies under the arrowhead drawn next, which takes the thin outline pen
        // again.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
        p.setPen(pen);
        p.setBrush(accent);
        p.drawPolygon(QPolygonF({QPointF(9, 0.8), QPointF(13.5, 3), QPointF(9.5, 6)}));
        break;
    case Glyph::Search:
        // The handle goes first so that the lens's rim covers its inner end.
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0xd7, 0xe6, 0xf5));
        p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
        break;
    }
}
