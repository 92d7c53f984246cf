/*
 * Drives the control bar through DockingCommands, with a plain widget as the main window and a
 * recorder as the document. A test gets its bar from open(), which issues the same command as
 * "Andocken", and then clicks buttons, sets the reading state or sends window and mouse events.
 * The commands reach the document and the tray state through callbacks, so a test can change
 * either while it runs. Closing and hiding may finish only once events are handled, which is why
 * such results are waited for.
 */
#include "DocumentCalls.h"
#include "DockingCommands.h"
#include "Twips.h"
#include "clsDockingHandler.h"
#include "frmDockDemo.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

// The control bar on the offscreen platform: its controls, its commands,
// the reading state, and how it comes and goes with the main window.
class TestControlBar : public QObject
{
    Q_OBJECT
private slots:
    // Both lambdas capture this and read the members when called, so a later change to m_document
    // or m_trayShown takes effect without building the commands anew.
    void init()
    {
        m_main = new QWidget;
        m_main->setWindowTitle(QStringLiteral("main"));
        m_main->show();
        m_document = new DocumentCalls;
        m_trayShown = true;
        m_commands = new DockingCommands(
            m_main, [this]() -> QObject * { return m_document; }, [this] { return m_trayShown; });
    }

    // The commands go first, since they were built on the main window and their callback hands out
    // the document. A test that deletes the document itself must null the pointer, or it would be
    // deleted twice here.
    void cleanup()
    {
        delete m_commands;
        delete m_main;
        delete m_document;
    }

    // The rectangles are x, y, width and height in twips, not pixels. PauseBtn and PauseBtn1 share
    // one place and take turns being visible, so the captions and flags here describe the idle
    // bar.
    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        QTest::newRow("ReadClipbdBtn") << "ReadClipbdBtn" << "Zwischenablage vorlesen" << QRect(0, 0, 1935, 350) << true << true;
        QTest::newRow("StopBtn") << "StopBtn" << "Stop" << QRect(2040, 0, 645, 350) << false << true;
        QTest::newRow("PauseBtn") << "PauseBtn" << "Pause" << QRect(2760, 0, 1125, 350) << false << true;
        QTest::newRow("PauseBtn1") << "PauseBtn1" << "Wiederholen" << QRect(2760, 0, 1125, 350) << true << false;
        QTest::newRow("SpeaktofileBtn") << "SpeaktofileBtn" << "In Datei speichern" << QRect(3960, 0, 1485, 350) << true << true;
        QTest::newRow("Play") << "Play" << "Datei wiedergeben" << QRect(5520, 0, 1485, 350) << true << true;
        QTest::newRow("Command4") << "Command4" << "Hauptfenster" << QRect(7080, 0, 1215, 375) << true << true;
    }

    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        frmDockDemo *bar = open();
        auto *button = bar->findChild<QPushButton *>(name);
        QVERIFY(button);
        QTEST(button->text(), "caption");
        QCOMPARE(button->accessibleName(), button->text());
        // The expected geometry goes through the same conversion, so the rows need no pixel
        // numbers for a certain screen resolution.
        QCOMPARE(button->geometry(), Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height()));
        QTEST(button->isEnabled(), "enabled");
        QTEST(button->isVisible(), "visible");
    }

    void windowAndHiddenControls()
    {
        frmDockDemo *bar = open();
        QCOMPARE(bar->windowTitle(), QStringLiteral("Vorlesa"));
        QVERIFY(!bar->windowIcon().isNull());
        QCOMPARE(bar->size(), QSize(Twips::toPixelsX(8415), Twips::toPixelsY(330)));
        // Equal minimum and maximum sizes are what keeps the user from resizing the bar.
        QCOMPARE(bar->minimumSize(), bar->maximumSize());
        QVERIFY(!(bar->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(bar->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(bar->frameGeometry().top(), Twips::toPixelsY(10));

        // The scroll bar and its label are never shown, yet they carry the snap distance, so their
        // range and start value matter.
        QScrollBar *scroll = bar->hscrollSnapDistance();
        QCOMPARE(scroll->objectName(), QStringLiteral("hscrollSnapDistance"));
        QCOMPARE(scroll->minimum(), 3);
        QCOMPARE(scroll->maximum(), 30);
        QCOMPARE(scroll->pageStep(), 5);
        QCOMPARE(scroll->value(), 10);
        QVERIFY(!scroll->isVisible());
        QCOMPARE(bar->lblSnapDistance()->text(), QStringLiteral("10"));
        QVERIFY(!bar->lblSnapDistance()->isVisible());

        clsDockingHandler *handler = bar->DockHandler();
        // QCOMPARE wants the same type on both sides, hence the cast to the base class.
        QCOMPARE(handler->ParentForm(), static_cast<DockingWindow *>(bar));
        QVERIFY(handler->AlwaysOnTop());
        QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
        // The scroll bar counts pixels and the handler twips: at 15 twips per pixel, 10 becomes
        // 150, and the 25 set below becomes 375.
        QCOMPARE(handler->SnapDistance(), int(std::lround(10 * Twips::twipsPerPixelX())));

        // The scroll bar's change sets the distance and the label.
        scroll->setValue(25);
        QCOMPARE(handler->SnapDistance(), int(std::lround(25 * Twips::twipsPerPixelX())));
        QCOMPARE(bar->lblSnapDistance()->text(), QStringLiteral("25"));
    }

    void commandsGoToTheActiveDocumentByName()
    {
        frmDockDemo *bar = open();
        for (const char *name : {"ReadClipbdBtn", "SpeaktofileBtn", "Play"})
            bar->findChild<QPushButton *>(QString::fromLatin1(name))->click();
        // Stop and Pause are disabled while idle, and click() does nothing on a disabled button,
        // so a reading has to be shown first.
        bar->showReadingState(true, false);
        bar->StopBtn()->click();
        bar->PauseBtn()->click();
        bar->showReadingState(true, true);
        bar->PauseBtn1()->click();
        // The slot names mostly follow the button names, but SpeaktofileBtn calls
        // DockSaveToWave_Click.
        QCOMPARE(m_document->calls, (QStringList{"ReadClipbdBtn_Click", "DockSaveToWave_Click", "Play_Click",
                                                 "StopBtn_Click", "PauseBtn_Click", "PauseBtn1_Click"}));

        // Without a document window, or one that lacks a command, nothing
        // happens.
        delete m_document;
        // The callback must now return null and not the deleted object; cleanup() then deletes a
        // null pointer, which does nothing.
        m_document = nullptr;
        bar->ReadClipbdBtn()->click();
        // A bare QObject has none of the command slots. It is declared before the bar that refers
        // to it, so it outlives that bar. Getting through the click is the whole check.
        QObject plain;
        frmDockDemo other(m_main, [&plain]() -> QObject * { return &plain; });
        other.Play()->click();
    }

    void readingState_data()
    {
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("paused");
        QTest::newRow("idle") << false << false;
        QTest::newRow("speaking") << true << false;
        QTest::newRow("paused") << true << true;
        // The two flags act separately: speaking alone enables Stop and Pause, paused alone
        // decides which of the two pause buttons is visible. Here both Stop and Pause are disabled
        // while "Wiederholen" shows.
        QTest::newRow("paused while idle") << false << true;
    }

    void readingState()
    {
        QFETCH(bool, speaking);
        QFETCH(bool, paused);
        frmDockDemo *bar = open();
        // Puts the bar into the opposite state first, so a row that matches the idle bar cannot
        // pass without a real update.
        bar->showReadingState(!speaking, !paused);
        m_commands->showReadingState(speaking, paused);
        QCOMPARE(bar->StopBtn()->isEnabled(), speaking);
        QCOMPARE(bar->PauseBtn()->isEnabled(), speaking);
        QCOMPARE(bar->PauseBtn()->isVisible(), !paused);
        QCOMPARE(bar->PauseBtn1()->isVisible(), paused);
        QVERIFY(bar->ReadClipbdBtn()->isEnabled());

        // A bar opened later shows the state last given.
        bar->close();
        // The bar is still there for a while after close(); without this wait, open() could hand
        // back the one that is going away.
        QTRY_VERIFY(!m_commands->dockBar());
        bar = open();
        QCOMPARE(bar->StopBtn()->isEnabled(), speaking);
        QCOMPARE(bar->PauseBtn1()->isVisible(), paused);
    }

    void andockenHidesTheMainWindowWithoutMinimising()
    {
        frmDockDemo *bar = open();
        QVERIFY(bar->isVisible());
        QVERIFY(!m_main->isVisible());
        QVERIFY(!m_main->isMinimized());
        // A second "Andocken" keeps the one bar.
        m_commands->Command4_Click();
        QCOMPARE(m_commands->dockBar(), bar);
    }

    void hauptfensterAndTheCloseBoxBringTheMainWindowBack_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Hauptfenster") << false;
        QTest::newRow("close box") << true;
    }

    void hauptfensterAndTheCloseBoxBringTheMainWindowBack()
    {
        QFETCH(bool, closeBox);
        // A QPointer turns null when the bar is destroyed, which a plain pointer could not show.
        QPointer<frmDockDemo> bar = open();
        if (closeBox)
            bar->close();
        else
            bar->Command4()->click();
        QVERIFY(m_main->isVisible());
        QTRY_VERIFY(!bar); // unloaded: a new bar starts afresh
        QVERIFY(!m_commands->dockBar());
    }

    // With a tray icon shown, minimising hides the bar but keeps the object, and unlike closing it
    // does not bring the main window back.
    void minimisingHidesTheBar()
    {
        frmDockDemo *bar = open();
        bar->showMinimized();
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!m_main->isVisible());
        QCOMPARE(m_commands->dockBar(), bar);
        // Only "Andocken" shows it again, as it was.
        m_commands->Command4_Click();
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->isMinimized());
    }

    void minimisedWithoutTrayIconStaysMinimised()
    {
        m_trayShown = false;
        frmDockDemo *bar = open();
        bar->showMinimized();
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives a
        // delayed hide time to show up. Qt still counts a minimised window as visible.
        QTest::qWait(50);
        QVERIFY(bar->isVisible());
    }

    // Unlike the close box, unloadDockBar() must not show the main window again, as the program is
    // about to end.
    void exitUnloadsTheBarAndLeavesTheMainWindowHidden()
    {
        QPointer<frmDockDemo> bar = open();
        m_commands->unloadDockBar();
        QTRY_VERIFY(!bar);
        QVERIFY(!m_main->isVisible());
    }

    void rightButtonDragDoesNotMove()
    {
        frmDockDemo *bar = open();
        bar->move(100, 200);
        // The first button ends at 1935 twips and the second starts at 2040, so 1990 hits neither.
        // The check below makes sure that the mouse events go to the bar itself and not to a
        // child.
        const QPoint gap(Twips::toPixelsX(1990), 5); // between the first two buttons
        QCOMPARE(bar->childAt(gap), nullptr);
        QTest::mousePress(bar, Qt::RightButton, {}, gap);
        QTest::mouseMove(bar, gap + QPoint(30, 40));
        QTest::mouseRelease(bar, Qt::RightButton, {}, gap + QPoint(30, 40));
        QCOMPARE(bar->frameGeometry().topLeft(), QPoint(100, 200));

        // The same path with the left button does move the bar, from (100, 200) by (30, 40) to
        // (130, 240), which shows that the spot is one a drag can start from.
        QTest::mousePress(bar, Qt::LeftButton, {}, gap);
        QTest::mouseMove(bar, gap + QPoint(30, 40));
        QTRY_COMPARE(bar->frameGeometry().topLeft(), QPoint(130, 240));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, gap + QPoint(30, 40));
    }

private:
    // Docks and waits until the bar is on screen. It only warns when that fails, because QVERIFY
    // returns without a value and cannot be used in a function that returns one. The result is
    // null if no bar was made.
    frmDockDemo *open()
    {
        m_commands->Command4_Click();
        frmDockDemo *bar = m_commands->dockBar();
        if (bar && !QTest::qWaitForWindowExposed(bar))
            qWarning("the control bar was not exposed");
        return bar;
    }

    QWidget *m_main = nullptr;
    DocumentCalls *m_document = nullptr;
    DockingCommands *m_commands = nullptr;
    // Answers the commands' question whether a tray icon is shown; init() sets it back to true for
    // the next test.
    bool m_trayShown = true;
};

QTEST_MAIN(TestControlBar)
#include "tst_control_bar.moc"
