/*
 * Drives document windows in a bare MDI area and checks their layout, scrolling, wrap width,
 * changed mark and remembered address. The windows report to a fake host, whose recorded calls and
 * marks tell what a window did. Opening a window already leaves records there, so tests either
 * clear them first or look at the last entry. Sizes are given in twips or pixels, and layout
 * changes are mostly awaited because they arrive through the event loop.
 */
#include "DocumentWindowFixture.h"

#include "DocumentChangeMarks.h"
#include "DocumentLayout.h"
#include "ReadingButtons.h"
#include "RegistryPaths.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

// The document window's text view, its wrap width, its changed mark and the
// address it remembers, without the web engine.
class TestDocumentViews : public QObject
{
    Q_OBJECT
private slots:
    // Closing a window can write its address to the store, so a test would otherwise start with
    // what an earlier one left.
    void init() { DocumentWindowFixture::clearStore(); }

    void textViewRegions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");
        // 800 × 600 pixels inside: 12000 × 9000 twips.
        QTest::newRow("reading buttons") << "Picture1" << QRect(0, 0, 185, 153);
        QTest::newRow("settings panel") << "Picboxsetting" << QRect(0, 173, 185, 249);
        QTest::newRow("button strip") << "Picture3" << QRect(193, 0, 457, 28);
        // The regions fill the window without a gap at the right and below: 193 + 607 = 800
        // across, and 33 + 547 = 580 down, where the tabs begin and take the last 20.
        QTest::newRow("text container") << "PicBox" << QRect(193, 33, 607, 547);
        // Measured inside the text container, hence the origin at 0, and one pixel smaller than it
        // both ways.
        QTest::newRow("text box") << "rtfText" << QRect(0, 0, 606, 546);
        QTest::newRow("tabs in the band below") << "TabStrip1" << QRect(193, 580, 607, 20);
    }
    void textViewRegions()
    {
        // 1440 twips to the inch at 96 DPI make 15 to a pixel. At another scale the expected pixel
        // figures do not hold.
        if (Twips::twipsPerPixelX() != 15.0 || Twips::twipsPerPixelY() != 15.0)
            QSKIP("the screen is not at 96 DPI");
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        QVERIFY(DocumentWindowFixture::resizeInside(doc, QSize(800, 600)));
        QCOMPARE(f.placeOf(doc, qPrintable(name)), expected);
        QVERIFY(f.child(doc, "rtfText")->isVisibleTo(doc));
        // isVisibleTo() asks about the control's own state within the window, whether or not the
        // window itself is on screen.
        for (const char *hidden : {"Picbox2", "CoolBar1"})
            QVERIFY2(!f.child(doc, hidden)->isVisibleTo(doc), hidden);
        QCOMPARE(f.host.viewSurfaces.last(), 1);
    }

    // Tiled beside another document, a window half the screen high still
    // reaches every control of the left column: the column scrolls, and
    // the keyboard brings each control it reaches into view. Where there is
    // room the column does not scroll.
    void lowWindowScrollsTheLeftColumn()
    {
        DocumentWindowFixture f;
        const int screenHeight = f.area.screen()->availableGeometry().height();
        // At least 600 high, so that the window of that height used first has room on a low screen
        // too.
        f.area.resize(800, std::max(600, screenHeight));
        frmDocument *doc = f.open();
        // Tab keys move the focus only in an active window, so the area is activated and awaited
        // before any key is sent.
        f.area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.area));
        auto *column = doc->findChild<QScrollArea *>(QStringLiteral("LeftColumn"));
        QVERIFY(column);
        QVERIFY(DocumentWindowFixture::resizeInside(doc, QSize(800, 600)));
        // A maximum of 0 means that the whole content fits and there is nothing to scroll.
        QTRY_COMPARE(column->verticalScrollBar()->maximum(), 0);

        QVERIFY(DocumentWindowFixture::resizeInside(doc, QSize(800, screenHeight / 2)));
        QTRY_VERIFY(column->verticalScrollBar()->maximum() > 0);
        QStringList reached;
        doc->readingButtons()->SpeakBtn()->setFocus();
        QTRY_VERIFY(doc->readingButtons()->SpeakBtn()->hasFocus());
        // The walk ends at "hearsamles"; the limit of 40 keys stops it when the focus never gets
        // there, and the check after the loop then names what was missed.
        for (int i = 0; i < 40 && !reached.contains(QLatin1String("hearsamles")); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            // Tab also passes through controls outside the column, which have no place in its
            // viewport to check.
            if (!column->widget()->isAncestorOf(now))
                continue;
            reached << now->objectName();
            // Mapped to the viewport and not to the content, so the rectangle includes the current
            // scroll position and lies inside only if the control can be seen whole.
            const QRect shown(now->mapTo(column->viewport(), QPoint(0, 0)), now->size());
            QVERIFY2(column->viewport()->rect().contains(shown), qPrintable(now->objectName()));
        }
        for (const char *name : {"VoiceCB", "Check1", "ResetBtn", "hearsamles"})
            QVERIFY2(reached.contains(QLatin1String(name)), name);

        // Scrolled to its end, the column shows its last control whole.
        column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
        QWidget *last = f.child(doc, "hearsamles");
        QVERIFY(column->viewport()->rect().contains(QRect(last->mapTo(column->viewport(), QPoint(0, 0)), last->size())));
    }

    // The wrap width follows the main window's inner width, not the text
    // box's, also when the document window keeps its own size.
    void rightMarginFollowsTheMainWindow()
    {
        DocumentWindowFixture f;
        f.setMainInside(9000);
        frmDocument *doc = f.open();
        // 0.7 × 9000 − 415 = 5885 twips; at 12000 the same rule gives 7985.
        QTRY_COMPARE(doc->rtfText()->RightMargin(), Twips::toPixelsX(5885));
        f.setMainInside(12000);
        QTRY_COMPARE(doc->rtfText()->RightMargin(), Twips::toPixelsX(0.7 * 12000 - 415));

        // Shrinking the document window alone must leave the margin where it was, although the
        // text box is now far narrower.
        doc->parentWidget()->showNormal();
        doc->parentWidget()->resize(300, 300);
        QTRY_COMPARE(doc->rtfText()->RightMargin(), Twips::toPixelsX(0.7 * 12000 - 415));
        f.setMainInside(9000);
        QTRY_COMPARE(doc->rtfText()->RightMargin(), Twips::toPixelsX(5885));
        // The margin changed with the main window while the document window kept its size, so the
        // new width reached it without a resize of its own.
        QCOMPARE(doc->parentWidget()->size(), QSize(300, 300));
    }

    void aWindowBehindTheCurrentOneStaysBehind()
    {
        DocumentWindowFixture f;
        // Not maximized, so that the first window can be resized by itself while the second stays
        // current.
        frmDocument *first = f.open(QStringLiteral("1"), false);
        frmDocument *second = f.open(QStringLiteral("2"), false);
        QCOMPARE(f.area.currentSubWindow()->widget(), second);
        // Opening the windows has already recorded surfaces and line number calls, so the list is
        // emptied and the count noted as a starting point.
        f.host.viewSurfaces.clear();
        const int lines = f.host.lineNumberCalls;

        first->parentWidget()->resize(700, 500);
        QTRY_VERIFY(first->rtfText()->width() > 0);
        QCOMPARE(f.area.currentSubWindow()->widget(), second);
        // A window in the background lays itself out without telling the host. Otherwise the
        // toolbars and the line number would switch to a document that is not the current one.
        QVERIFY(f.host.viewSurfaces.isEmpty());
        QCOMPARE(f.host.lineNumberCalls, lines);

        // The current one lays out as usual.
        second->control_pos();
        // One layout of the current window reports once: a single surface entry and one more line
        // number call.
        QCOMPARE(f.host.viewSurfaces, QList<int>{1});
        QCOMPARE(f.host.lineNumberCalls, lines + 1);
    }

    void textTabStaysInTheTextView()
    {
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        f.host.viewSurfaces.clear();
        DocumentWindowFixture::clickTab(doc, "Text");
        // QCOMPARE wants the same type on both sides, hence the qint16.
        QCOMPARE(doc->view_status(), qint16(1));
        // The window was in the text view already, and the click still reports that view once.
        QCOMPARE(f.host.viewSurfaces, QList<int>{1});
        QVERIFY(doc->rtfText()->isVisible());
    }

    void changedMark_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("ignoreFirst");
        QTest::addColumn<bool>("markedAfterFirst");
        QTest::newRow("counted") << "4" << false << true;
        // The first key uses up the request to ignore a change, and the second sets the mark.
        QTest::newRow("ignored once") << "4" << true << false;
        // A tag that is not a number has no slot, so slot 4 stays unmarked after both keys, yet
        // the request to ignore is used up all the same.
        QTest::newRow("not a slot") << "vier" << true << false;
    }
    void changedMark()
    {
        QFETCH(QString, tag);
        QFETCH(bool, ignoreFirst);
        QFETCH(bool, markedAfterFirst);
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        // Set after opening, when the tag was "1"; the mark has to follow the tag the window has
        // at the time of the change.
        doc->setTag(tag);
        f.host.marks.IgnoreNextChange = ignoreFirst;
        doc->rtfText()->setFocus();
        QTest::keyClick(doc->rtfText(), Qt::Key_A);
        QCOMPARE(f.host.marks.DocumentChanged(4), markedAfterFirst);
        // Holds for all rows: the request covers one change at most and is never left standing for
        // the next document.
        QVERIFY(!f.host.marks.IgnoreNextChange);
        QTest::keyClick(doc->rtfText(), Qt::Key_B);
        QCOMPARE(f.host.marks.DocumentChanged(4), tag == QLatin1String("4"));
        // Coming back to the window keeps it.
        doc->Form_Activate();
        // Activating a window must neither set nor clear the mark, since the text has not been
        // saved in between.
        QCOMPARE(f.host.marks.DocumentChanged(4), tag == QLatin1String("4"));
    }

    void closingRemembersTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("remembered");
        QTest::newRow("a page") << "www.bbc.co.uk" << "www.bbc.co.uk";
        QTest::newRow("the initial text") << "Http://" << "Http://";
        // A local file or an empty address is not stored, so the value from before stays.
        QTest::newRow("a local file") << "file:///home/a/brief.html" << "edition.cnn.com";
        QTest::newRow("empty") << "" << "edition.cnn.com";
    }
    void closingRemembersTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, remembered);
        const QString website = RegistryPaths::setting(QStringLiteral("website"));
        // A known value has to be there first, as it shows whether closing wrote something or left
        // the setting alone.
        mdlRegistry::WriteRegString(website, QStringLiteral("edition.cnn.com"));
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        doc->Combo1()->setEditText(address);
        QVERIFY(doc->close());
        // The default "none" matches no row, so a setting that was deleted would be noticed as
        // well.
        QCOMPARE(mdlRegistry::ReadRegValue(website, QStringLiteral("none")), remembered);
    }

    void aWindowThatNeverShowsTheWebViewMakesNoEngine()
    {
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        // Resizing, clicking the tab, speaking and activating each run code that also deals with
        // the web view, and none of them may start the engine.
        f.setMainInside(10000);
        DocumentWindowFixture::clickTab(doc, "Text");
        doc->rtfText()->setText(QStringLiteral("Ein Satz."));
        doc->SpeakBtn_Click();
        QCOMPARE(f.voice.spoken, QStringList{QStringLiteral("Ein Satz.")});
        doc->Form_Activate();
        // The browser object exists from the start; the engine and its view widget are made later,
        // when the web view is first needed.
        QVERIFY(doc->WebBrowser1());
        QVERIFY(!doc->WebBrowser1()->isEngineCreated());
        QVERIFY(!doc->findChild<QWidget *>(QStringLiteral("WebBrowser1View")));
        QVERIFY(doc->close());
        // The window is asked again after close(), so closing must not delete it on the spot.
        // Closing must not create the view either, for instance to read its address.
        QVERIFY(!doc->findChild<QWidget *>(QStringLiteral("WebBrowser1View")));
    }

    // The toolbars follow the view of whichever window becomes active.
    void activationShowsTheViewsSurfaces()
    {
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        // The view is set by number without showing it, and Form_Activate() is called directly, so
        // the test needs neither the engine nor a second window.
        doc->setView_status(2);
        doc->Form_Activate();
        // The last entry counts because opening the window has already recorded the text view.
        QCOMPARE(f.host.viewSurfaces.last(), 2);
        doc->setView_status(1);
        doc->Form_Activate();
        QCOMPARE(f.host.viewSurfaces.last(), 1);
    }
};

// Creates the QApplication that the widgets in these tests need.
QTEST_MAIN(TestDocumentViews)
#include "tst_document_views.moc"
