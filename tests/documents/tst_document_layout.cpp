/*
 * Checks the geometry of the document window as plain arithmetic, without opening a window. A
 * layout is built from three lengths in twips: the document window's inner width and height, which
 * place the regions, and the main window's width, which sets the right margin. Expected rectangles
 * come from data tables and are looked up by control name, once for the text view and once for the
 * web view. Later tests shrink the window below the fixed offsets, then convert the same layouts
 * to pixels.
 */
#include "DocumentLayout.h"
#include "Twips.h"

#include <QApplication>
#include <QtTest>

using Regions = DocumentLayout::Regions;

namespace {

// A region by its control's name; empty when the layout leaves it alone.
std::optional<QRect> region(const Regions &r, const QString &name)
{
    if (name == QLatin1String("Picture1")) return r.readingButtons;
    if (name == QLatin1String("Picboxsetting")) return r.settingsPanel;
    if (name == QLatin1String("Picture3")) return r.buttonStrip;
    if (name == QLatin1String("TabStrip1")) return r.tabStrip;
    if (name == QLatin1String("tabs")) return r.tabBand;
    if (name == QLatin1String("PicBox")) return r.textContainer;
    if (name == QLatin1String("rtfText")) return r.textBox;
    if (name == QLatin1String("Picbox2")) return r.webContainer;
    if (name == QLatin1String("WebBrowser1")) return r.browser;
    if (name == QLatin1String("CoolBar1")) return r.addressBar;
    if (name == QLatin1String("Combo1")) return r.addressBox;
    if (name == QLatin1String("Command3")) return r.startButton;
    // Aborts the run, so a misspelt name in a table cannot pass as a region that the layout leaves
    // alone.
    qFatal("unknown region %s", qPrintable(name));
}

const QStringList allRegions = {
    "Picture1", "Picboxsetting", "Picture3", "TabStrip1", "tabs", "PicBox", "rtfText",
    "Picbox2", "WebBrowser1", "CoolBar1", "Combo1", "Command3"};

} // namespace

class TestDocumentLayout : public QObject
{
    Q_OBJECT
private slots:
    void rightMargin_data()
    {
        // The expected margins follow 0.7 × width − 415, with a floor of zero. For 9000 that is
        // 6300 − 415 = 5885, and for 1001 it is 700.7 − 415 = 285.7, so nothing is rounded at this
        // stage. For 500 the result would be 350 − 415 = −65, which becomes 0.
        QTest::addColumn<int>("mainWidth");
        QTest::addColumn<double>("margin");
        QTest::newRow("9000 twips inside") << 9000 << 5885.0;
        QTest::newRow("wider") << 15000 << 10085.0;
        QTest::newRow("odd width keeps the fraction") << 1001 << 285.7;
        QTest::newRow("too narrow for any margin") << 500 << 0.0;
    }
    void rightMargin()
    {
        QFETCH(int, mainWidth);
        QFETCH(double, margin);
        // Compared with a tolerance, because 0.7 has no exact binary form.
        QVERIFY(qAbs(DocumentLayout::rightMarginTwips(mainWidth) - margin) < 1e-6);
        // The document window's own size and view play no part.
        for (const int width : {3000, 8000, 20000}) {
            const DocumentLayout layout(width, 6000, mainWidth);
            QCOMPARE(layout.rightMarginPixels(), Twips::toPixelsX(margin));
        }
    }

    void layouts_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");   // null: left alone
        // Document window 12000 × 9000 twips inside.
        const QList<std::pair<const char *, QRect>> text = {
            {"Picture1", QRect(0, 0, 2775, 2300)},
            {"Picboxsetting", QRect(0, 2600, 2775, 3735)},
            {"Picture3", QRect(2900, 0, 6855, 420)},
            {"PicBox", QRect(2900, 500, 9100, 8200)},
            {"rtfText", QRect(0, 0, 9085, 8195)},
            {"TabStrip1", QRect(2900, 500, 9100, 8500)},
            {"tabs", QRect(2900, 8700, 9100, 300)},
            {"Picbox2", QRect()}, {"WebBrowser1", QRect()}, {"CoolBar1", QRect()},
            {"Combo1", QRect()}, {"Command3", QRect()},
        };
        // The address bar pushes the left column and the button strip down by 450 twips. The
        // container loses height at both ends: 9000 − 1000 above − 300 for the tab band = 7700.
        const QList<std::pair<const char *, QRect>> web = {
            {"Picture1", QRect(0, 450, 2775, 2300)},
            {"Picboxsetting", QRect(0, 3050, 2775, 3735)},
            {"Picture3", QRect(2900, 450, 6855, 420)},
            {"Picbox2", QRect(2900, 1000, 9100, 7700)},
            {"WebBrowser1", QRect(0, 0, 9100, 7700)},
            {"TabStrip1", QRect(2900, 1000, 9100, 8000)},
            {"tabs", QRect(2900, 8700, 9100, 300)},
            {"CoolBar1", QRect(200, 0, 11680, 420)},
            {"Combo1", QRect(0, 50, 11000, 330)},
            {"Command3", QRect(11050, 50, 600, 330)},
            {"PicBox", QRect()}, {"rtfText", QRect()},
        };
        for (const auto &[name, rect] : text)
            QTest::addRow("text %s", name) << false << QString::fromLatin1(name) << rect;
        for (const auto &[name, rect] : web)
            QTest::addRow("web %s", name) << true << QString::fromLatin1(name) << rect;
    }
    void layouts()
    {
        QFETCH(bool, web);
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        // The main width of 14000 differs from the window's 12000 on purpose: a rectangle computed
        // from the wrong one would miss the table, where 2900 + 9100 ends exactly at 12000.
        const DocumentLayout layout(12000, 9000, 14000);
        const std::optional<QRect> placed = region(web ? layout.webLayout() : layout.textLayout(), name);
        // A default QRect has zero width and height, so it can stand for "no region" in the table.
        if (expected.isNull()) {
            QVERIFY2(!placed, "the other view's region must keep its place");
            return;
        }
        QVERIFY(placed);
        QCOMPARE(*placed, expected);
    }

    void smallWindowGivesEmptySizesNotNegativeOnes()
    {
        // Both sides are smaller than the fixed offsets: 2000 − 2900 = −900 across and 600 − 500 −
        // 300 = −200 down. The sizes must stop at 0 while the top left corner stays at (2900,
        // 500).
        const DocumentLayout layout(2000, 600, 2000);
        for (const Regions &r : {layout.textLayout(), layout.webLayout()}) {
            for (const QString &name : allRegions) {
                const std::optional<QRect> placed = region(r, name);
                if (placed) {
                    QVERIFY2(placed->width() >= 0 && placed->height() >= 0, qPrintable(name));
                }
            }
        }
        QCOMPARE(layout.textLayout().textContainer->topLeft(), QPoint(2900, 500));
        QCOMPARE(layout.textLayout().textContainer->size(), QSize(0, 0));
    }

    void pixelsAtFifteenTwipsPerPixel()
    {
        if (Twips::twipsPerPixelX() != 15.0 || Twips::twipsPerPixelY() != 15.0)
            QSKIP("the screen is not at 96 DPI");
        const DocumentLayout layout = DocumentLayout::fromPixels(QSize(800, 600), 600);
        QCOMPARE(layout.width(), 12000);
        QCOMPARE(layout.height(), 9000);
        QCOMPARE(layout.mainWidth(), 9000);
        QCOMPARE(layout.rightMarginPixels(), 392);   // 5885 twips

        const Regions text = DocumentLayout::toPixels(layout.textLayout());
        // The left edge 2900 / 15 rounds to 193 and the right edge 12000 / 15 is 800, which gives
        // a width of 607. Down, 500 becomes 33 and 8700 becomes 580, which gives 547.
        QCOMPARE(*text.textContainer, QRect(193, 33, 607, 547));
        // Edges are converted, so the box still ends one pixel inside.
        QCOMPARE(*text.textBox, QRect(0, 0, 606, 546));
        QCOMPARE(text.tabStrip, QRect(193, 33, 607, 567));
        QCOMPARE(text.tabBand, QRect(193, 580, 607, 20));
        QVERIFY(!text.webContainer);

        const Regions web = DocumentLayout::toPixels(layout.webLayout());
        QCOMPARE(*web.webContainer, QRect(193, 67, 607, 513));
        QCOMPARE(*web.browser, QRect(0, 0, 607, 513));
        QCOMPARE(*web.addressBar, QRect(13, 0, 779, 28));
        QCOMPARE(*web.startButton, QRect(737, 3, 40, 22));
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included
// below, or linking fails.
QTEST_MAIN(TestDocumentLayout)
#include "tst_document_layout.moc"
