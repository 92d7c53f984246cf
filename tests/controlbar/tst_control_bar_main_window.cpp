#include "ButtonStrip.h"
#include "DockingCommands.h"
#include "MainWindowFixture.h"
#include "frmDockDemo.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

// The control bar with the main window: "Andocken" of a document window,
// the bar's commands reaching the active document window's voice, its
// reading state, and the program's exit while it is open.
class TestControlBarMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_window = m_fixture.make();
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup() { delete m_window; }

    void andockenShowsTheBarInPlaceOfTheMainWindow()
    {
        frmDockDemo *bar = dock();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(!m_window->isVisible());
        QVERIFY(!m_window->isMinimized());

        bar->Command4()->click();
        QVERIFY(m_window->isVisible());
        QTRY_VERIFY(!m_window->dockingCommands()->dockBar());
    }

    void barCommandsReachTheActiveDocumentAndItsStateComesBack()
    {
        frmDocument *doc = m_window->activeDocument();
        FakeSpeechVoice *voice = MainWindowFixture::voiceOf(doc);
        QVERIFY(voice);
        // Read aloud as it is copied ("Read Clipboard Automatically" is
        // checked at first); a bar opened now shows the reading.
        QCOMPARE(doc->autoReadClipboardValue(), 1);
        m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("Aus der Ablage"));
        QTRY_VERIFY(voice->spoken.contains(QStringLiteral("Aus der Ablage")));
        frmDockDemo *bar = dock();
        QVERIFY(bar->StopBtn()->isEnabled());

        voice->clearCalls();
        bar->StopBtn()->click();
        QCOMPARE(voice->calls, QStringList{QStringLiteral("Speak(,2)")});
        QVERIFY(!bar->StopBtn()->isEnabled());
        QVERIFY(!bar->PauseBtn()->isEnabled());

        bar->ReadClipbdBtn()->click();
        QVERIFY(voice->spoken.contains(QStringLiteral("Aus der Ablage ")));
        QVERIFY(bar->StopBtn()->isEnabled());
        QVERIFY(bar->PauseBtn()->isEnabled());

        bar->PauseBtn()->click();
        QCOMPARE(voice->count(QStringLiteral("Pause")), 1);
        QVERIFY(bar->PauseBtn1()->isVisibleTo(bar));
        QVERIFY(!bar->PauseBtn()->isVisibleTo(bar));

        bar->PauseBtn1()->click();
        QCOMPARE(voice->count(QStringLiteral("Resume")), 1);
        QVERIFY(bar->PauseBtn()->isVisibleTo(bar));
    }

    void exitWithTheBarOpenEndsTheProgram()
    {
        QPointer<frmMain> window = m_window;
        QPointer<frmDockDemo> bar = dock();
        // Tray > Beenden, with the main window hidden behind the bar.
        m_window->mnuFileExit_Click();
        QTRY_VERIFY(!window);
        QTRY_VERIFY(!bar);
        m_window = nullptr;
    }

private:
    frmDockDemo *dock()
    {
        m_window->activeDocument()->buttonStrip()->Command4()->click();
        frmDockDemo *bar = m_window->dockingCommands()->dockBar();
        if (bar && !QTest::qWaitForWindowExposed(bar))
            qWarning("the control bar was not exposed");
        return bar;
    }

    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
};

QTEST_MAIN(TestControlBarMainWindow)
#include "tst_control_bar_main_window.moc"
