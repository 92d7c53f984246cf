#pragma once

#include <QIconEngine>
#include <QIcon>

// The pictures of the main toolbar and the web toolbar: the desktop icon theme's where it has one,
// else a drawing of our own in the same flat style for every button. The
// theme is asked when the picture is first drawn, not when the toolbar is
// made, so building the window reads no icon files.
class ToolbarIconEngine : public QIconEngine
{
public:
    enum class Glyph { New, Open, Save, Print, Cut, Copy, Paste, Web, Back, Forward, Stop, Refresh, Search };

    explicit ToolbarIconEngine(Glyph glyph);

    // The picture of a toolbar key ("New", "Open", … "Web", and the web
    // toolbar's "Back", "Forward", "Stop", "Refresh", "Search"); a null icon
    // for any other key.
    static QIcon forKey(const QString &key);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override { return QStringLiteral("ToolbarIconEngine"); }

private:
    static QString themeName(Glyph glyph);
    void drawGlyph(QPainter &painter, const QRectF &box) const;
    const QIcon &themeIcon();

    Glyph m_glyph;
    bool m_themeAsked = false;
    QIcon m_theme;
};
