#pragma once

#include <QRect>
#include <QSize>
#include <optional>

// The document window's regions for its two views. Figures are twips: the
// window's inner width W and height H, and the main window's inner width Wm.
// Containers are placed in the window, a control inside a container
// relative to that container. A region of the other view is left empty by a
// layout: it keeps its place and that layout hides it.
class DocumentLayout
{
public:
    struct Regions {
        QRect leftColumn;                      // the column of Picture1 and Picboxsetting, which scrolls
        QRect readingButtons;                  // Picture1
        QRect settingsPanel;                   // Picboxsetting
        QRect buttonStrip;                     // Picture3
        QRect tabStrip;                        // TabStrip1
        QRect tabBand;                         // the strip's part below the container, where its tabs show
        std::optional<QRect> textContainer;    // PicBox
        std::optional<QRect> textBox;          // rtfText, in PicBox
        std::optional<QRect> webContainer;     // Picbox2
        std::optional<QRect> browser;          // WebBrowser1, in Picbox2
        std::optional<QRect> addressBar;       // CoolBar1
        std::optional<QRect> addressBox;       // Combo1, in CoolBar1
        std::optional<QRect> startButton;      // Command3, in CoolBar1
    };

    // Fixed sizes of the left column and the button strip.
    static constexpr QSize ReadingButtonsSize{2775, 2300};
    static constexpr QSize SettingsPanelSize{2775, 3735};
    static constexpr QSize ButtonStripSize{6855, 420};
    static constexpr int AddressBarHeight = 420;

    DocumentLayout(int width, int height, int mainWidth);

    // Twips to pixels: sizes in pixels of the document window's inside and
    // the main window's inner width.
    static DocumentLayout fromPixels(QSize documentInside, int mainInsideWidth);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int mainWidth() const { return m_mainWidth; }

    // Where the text box's lines wrap: 0.7 × Wm − 415, whatever the view.
    // It follows the main window, not the text box's own width. Never
    // negative; 0 in pixels means wrapping at the box's edge.
    static double rightMarginTwips(int mainWidth);
    int rightMarginPixels() const;

    Regions textLayout() const;   // control_pos
    Regions webLayout() const;    // control_pos2

    // The same regions in pixels; each edge is converted on its own so that
    // neighbouring regions still meet.
    static Regions toPixels(const Regions &twips);
    static QRect toPixels(const QRect &twips);
    static std::optional<QRect> toPixels(const std::optional<QRect> &twips);

private:
    int m_width;
    int m_height;
    int m_mainWidth;
};
