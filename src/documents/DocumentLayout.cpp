/*
 * Computes where the regions of the document window go, first in twips and then in pixels.
 * fromPixels() turns the window's measures into twips, textLayout() or webLayout() places the
 * regions of one view, and toPixels() converts the result for setting widget geometry. An object
 * holds just the three measures it was built with, so a resize needs a new one. Sizes are kept
 * from going negative, positions are not.
 */
#include "DocumentLayout.h"

#include "Twips.h"

#include <algorithm>

namespace {

constexpr int ContentLeft = 2900;   // right of the left column
constexpr int ControlHeight = 330;  // address box and Start button

// A window smaller than the left column leaves no room: sizes stop at 0.
QRect place(int left, int top, int width, int height)
{
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

// What the container leaves of the tab strip below it.
QRect tabBand(const QRect &strip, const QRect &container)
{
    // In a window 7500 high the container ends at 7200 and the strip at 7500 in both views, so the
    // band is 300 high.
    const int top = container.y() + container.height();
    return place(strip.x(), top, strip.width(), strip.y() + strip.height() - top);
}

} // namespace

DocumentLayout::DocumentLayout(int width, int height, int mainWidth)
    : m_width(width), m_height(height), m_mainWidth(mainWidth)
{
}

DocumentLayout DocumentLayout::fromPixels(QSize documentInside, int mainInsideWidth)
{
    return DocumentLayout(Twips::fromPixelsX(documentInside.width()),
                          Twips::fromPixelsY(documentInside.height()),
                          Twips::fromPixelsX(mainInsideWidth));
}

double DocumentLayout::rightMarginTwips(int mainWidth)
{
    // A main width of 10000 gives 7000 − 415 = 6585; at 592 or less the result would be negative
    // and stops at 0.
    return std::max(0.0, 0.7 * mainWidth - 415.0);
}

int DocumentLayout::rightMarginPixels() const
{
    return Twips::toPixelsX(rightMarginTwips(m_mainWidth));
}

DocumentLayout::Regions DocumentLayout::textLayout() const
{
    Regions r;
    r.buttonStrip = QRect(QPoint(ContentLeft, 0), ButtonStripSize);
    r.readingButtons = QRect(QPoint(0, 0), ReadingButtonsSize);
    r.settingsPanel = QRect(QPoint(0, 2600), SettingsPanelSize);
    r.leftColumn = place(0, 0, ContentLeft, m_height);
    r.textContainer = place(ContentLeft, 500, m_width - ContentLeft, m_height - 800);
    r.textBox = place(0, 0, r.textContainer->width() - 15, r.textContainer->height() - 5);
    // The container covers the strip but for the band of 300 with the tabs.
    r.tabStrip = place(ContentLeft, 500, m_width - ContentLeft, m_height - 500);
    r.tabBand = tabBand(r.tabStrip, *r.textContainer);
    return r;
}

DocumentLayout::Regions DocumentLayout::webLayout() const
{
    Regions r;
    // The column and strip start 30 below the address bar, which is 420 high; the settings panel
    // moves down by the same 450.
    r.readingButtons = QRect(QPoint(0, 450), ReadingButtonsSize);
    r.buttonStrip = QRect(QPoint(ContentLeft, 450), ButtonStripSize);
    r.settingsPanel = QRect(QPoint(0, 3050), SettingsPanelSize);
    // Below the address bar: the column scrolls under nothing.
    r.leftColumn = place(0, r.readingButtons.y(), ContentLeft, m_height - r.readingButtons.y());
    r.webContainer = place(ContentLeft, 1000, m_width - ContentLeft, m_height - 1300);
    r.browser = place(0, 0, r.webContainer->width(), r.webContainer->height());
    r.tabStrip = place(ContentLeft, 1000, m_width - ContentLeft, m_height - 1000);
    r.tabBand = tabBand(r.tabStrip, *r.webContainer);
    r.addressBar = place(200, 0, m_width - 320, AddressBarHeight);
    // Box and button are placed inside the bar: at W = 11000 the box ends at 10000, the button
    // spans 10050 to 10650 and the bar is 10680 wide.
    r.addressBox = place(0, 50, m_width - 1000, ControlHeight);
    r.startButton = place(m_width - 950, 50, 600, ControlHeight);
    return r;
}

QRect DocumentLayout::toPixels(const QRect &twips)
{
    const int left = Twips::toPixelsX(twips.x());
    const int top = Twips::toPixelsY(twips.y());
    // The sum is written out because QRect::right() is x + width − 1 and would lose a unit.
    const int right = Twips::toPixelsX(twips.x() + twips.width());
    const int bottom = Twips::toPixelsY(twips.y() + twips.height());
    return QRect(left, top, right - left, bottom - top);
}

std::optional<QRect> DocumentLayout::toPixels(const std::optional<QRect> &twips)
{
    if (!twips)
        return std::nullopt;
    return toPixels(*twips);
}

DocumentLayout::Regions DocumentLayout::toPixels(const Regions &t)
{
    // Each region is copied by name, so one added to Regions must be added here too or it stays
    // empty in pixels.
    Regions p;
    p.leftColumn = toPixels(t.leftColumn);
    p.readingButtons = toPixels(t.readingButtons);
    p.settingsPanel = toPixels(t.settingsPanel);
    p.buttonStrip = toPixels(t.buttonStrip);
    p.tabStrip = toPixels(t.tabStrip);
    p.tabBand = toPixels(t.tabBand);
    p.textContainer = toPixels(t.textContainer);
    p.textBox = toPixels(t.textBox);
    p.webContainer = toPixels(t.webContainer);
    p.browser = toPixels(t.browser);
    p.addressBar = toPixels(t.addressBar);
    p.addressBox = toPixels(t.addressBox);
    p.startButton = toPixels(t.startButton);
    return p;
}
