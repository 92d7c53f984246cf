#include "FakeSpeechVoice.h"
#include "InstanceLock.h"
#include "MainMenus.h"
#include "RegistryPaths.h"
#include "RichTextBox.h"
#include "TrayController.h"
#include "TrayIcon.h"
#include "X11Desktop.h"
#include "X11KeyClient.h"
#include "frmDocument.h"
#include "frmMain.h"
#include "mdlRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <array>
#include <cstdlib>
#include <memory>

// The main window in this process on the test's X display, with the real
// clipboard, hot keys and tray icon, and document windows that speak
// through recording voices.
class TestE2eMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    // Before any tray host runs.
    void minimisedWithoutTrayIconStaysInTheTaskBar();

    void minimisedWithTrayIconHides();
    void chainRunsHotKeysThenTrayThenOwnUntilUnload();
    void hotKeysActWhileTheWindowIsHidden();
    void keyHeldByAnotherClientIsNotRegisteredNorReleased();
    void leftPressShowsTheWindowAndTheMenu();
    void rightReleaseShowsOnlyTheMenu();
    void trayExitClosesLikeFileExit();

private:
    frmMain *makeWindow();
    void startTrayHost();
    FakeSpeechVoice *activeVoice() const;
    QMenu *trayMenu() const;
    // Clicks the tray icon with the given button and waits for the menu.
    void openTrayMenu(int button);
    QPoint entryCentre(const char *name) const;
    void hideInTray();

    QPointer<frmMain> m_window;
    QList<QPointer<FakeSpeechVoice>> m_voices;
    X11Desktop::Trayer m_trayer;
};

void TestE2eMainWindow::init()
{
    QFile::remove(mdlRegistry::storeFilePath());
    QFile::remove(InstanceLock::defaultPath());
    // An empty clipboard, owned by nobody of this process.
    QVERIFY(X11Desktop::copy(QString()));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestE2eMainWindow::cleanup()
{
    delete m_window;
    m_voices.clear();
}

void TestE2eMainWindow::cleanupTestCase()
{
    m_trayer.stop();
}

frmMain *TestE2eMainWindow::makeWindow()
{
    m_window = new frmMain(nullptr, nullptr, [this] {
        auto *voice = new FakeSpeechVoice;
        m_voices.append(voice);
        return voice;
    });
    // The menu opens without waiting in it, so that the test goes on to
    // click its entries (the program's own waiting menu is tried from
    // outside, in the program suite).
    m_window->tray()->setMenuPopper([](QMenu *menu, const QPoint &at) { menu->popup(at); });
    m_window->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_window)); }();
    return m_window;
}

void TestE2eMainWindow::startTrayHost()
{
    QVERIFY(m_trayer.start());
    QTRY_VERIFY_WITH_TIMEOUT(TrayIcon::isNotificationAreaAvailable(), 10000);
}

FakeSpeechVoice *TestE2eMainWindow::activeVoice() const
{
    return m_window && m_window->activeDocument() ? dynamic_cast<FakeSpeechVoice *>(m_window->activeDocument()->Voice())
                                                  : nullptr;
}

QMenu *TestE2eMainWindow::trayMenu() const
{
    return m_window->menus().menu(QStringLiteral("Popmenu"));
}

void TestE2eMainWindow::openTrayMenu(int button)
{
    const QPoint icon = X11Desktop::trayIconCentre(QCoreApplication::applicationPid());
    QVERIFY(!icon.isNull());
    QVERIFY(X11Desktop::click(icon, button));
    QTRY_VERIFY_WITH_TIMEOUT(trayMenu()->isVisible(), 5000);
}

QPoint TestE2eMainWindow::entryCentre(const char *name) const
{
    QMenu *popmenu = trayMenu();
    QAction *entry = m_window->menus().action(QString::fromLatin1(name));
    return popmenu->mapToGlobal(popmenu->actionGeometry(entry).center());
}

void TestE2eMainWindow::hideInTray()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_window->trayIconShown(), 10000);
    m_window->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 5000);
}

void TestE2eMainWindow::minimisedWithoutTrayIconStaysInTheTaskBar()
{
    QVERIFY(!TrayIcon::isNotificationAreaAvailable());
    makeWindow();
    QVERIFY(!m_window->trayIconShown());
    m_window->showMinimized();
    QTest::qWait(300);
    // Hidden, nothing could bring it back.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->isMinimized());
}

void TestE2eMainWindow::minimisedWithTrayIconHides()
{
    startTrayHost();
    makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->trayIconShown(), 10000);
    QCOMPARE(m_window->tray()->trayIcon()->systemTrayIcon()->toolTip(),
             QStringLiteral("Vorlesa: Rechtklick für weitere Optionen"));
    m_window->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 5000);
    QVERIFY(!X11Desktop::mainWindowMapped(QCoreApplication::applicationPid()));
}

// The hot-key procedure takes its message out of the chain; the tray's
// callback goes through it to the tray procedure. Unloading restores the
// window's own procedure, with both taken out.
void TestE2eMainWindow::chainRunsHotKeysThenTrayThenOwnUntilUnload()
{
    startTrayHost();
    makeWindow();
    m_window->activeDocument()->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(false);
    QVERIFY(X11Desktop::copy(QStringLiteral("Aus der Kette")));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Aus der Kette"));
    FakeSpeechVoice *voice = activeVoice();
    QMenu *popmenu = trayMenu();
    WindowProcedureChain &chain = m_window->windowProcedures();

    QCOMPARE(chain.SendMessage(WindowMessages::WM_HOTKEY, 0, 0), qintptr(1));
    QTRY_COMPARE(voice->spoken, QStringList{QStringLiteral("Aus der Kette")});
    chain.SendMessage(WindowMessages::WM_USER, 0, WindowMessages::WM_RBUTTONUP);
    QTRY_VERIFY(popmenu->isVisible());
    popmenu->close();

    // The window's own procedure consumes nothing and answers 0.
    m_window->close();
    QCOMPARE(chain.SendMessage(WindowMessages::WM_HOTKEY, 0, 0), qintptr(0));
    chain.SendMessage(WindowMessages::WM_USER, 0, WindowMessages::WM_RBUTTONUP);
    QTest::qWait(100);
    QVERIFY(!popmenu->isVisible());
}

// Ctrl+F5, Ctrl+F6 and Ctrl+F7 pressed while the main window is hidden in
// the tray and another program owns the clipboard.
void TestE2eMainWindow::hotKeysActWhileTheWindowIsHidden()
{
    startTrayHost();
    makeWindow();
    QCOMPARE(m_window->HotKeyRegistered(), (std::array<bool, 5>{true, true, true, true, true}));
    // Automatic reading off: only the hot key reads.
    auto *check1 = m_window->activeDocument()->findChild<QCheckBox *>(QStringLiteral("Check1"));
    QVERIFY(check1);
    check1->setChecked(false);
    hideInTray();

    QVERIFY(X11Desktop::copy(QStringLiteral("Guten Morgen")));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Guten Morgen"));
    FakeSpeechVoice *voice = activeVoice();
    QVERIFY(voice);
    QTest::qWait(100);
    QVERIFY(voice->spoken.isEmpty());

    // A sentence back or forward does nothing while nothing is read.
    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F8")));
    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F9")));
    QTest::qWait(200);
    QVERIFY(voice->calls.filter(QStringLiteral("Skip")).isEmpty());

    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F5")));
    QTRY_COMPARE_WITH_TIMEOUT(voice->spoken, QStringList{QStringLiteral("Guten Morgen")}, 5000);
    // A hot-key reading leaves the clipboard as it was.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Guten Morgen"));
    // During the clipboard reading Ctrl+F8 and Ctrl+F9 move it by a sentence.
    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F8")));
    QTRY_VERIFY_WITH_TIMEOUT(voice->calls.contains(QStringLiteral("Skip(Sentence,-1)")), 5000);
    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F9")));
    QTRY_VERIFY_WITH_TIMEOUT(voice->calls.contains(QStringLiteral("Skip(Sentence,1)")), 5000);

    voice->clearCalls();
    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F6")));
    QTRY_VERIFY_WITH_TIMEOUT(voice->calls.contains(QStringLiteral("Speak(,2)")), 5000);

    // Nothing is being read now; the voice pauses all the same.
    voice->clearCalls();
    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F7")));
    QTRY_VERIFY_WITH_TIMEOUT(voice->calls.contains(QStringLiteral("Pause")), 5000);

    QVERIFY(!m_window->isVisible());
}

void TestE2eMainWindow::keyHeldByAnotherClientIsNotRegisteredNorReleased()
{
    X11KeyClient holder;
    QVERIFY(holder.grab(kF5 + 1, XCB_MOD_MASK_CONTROL));
    makeWindow();
    QCOMPARE(m_window->HotKeyRegistered(), (std::array<bool, 5>{true, false, true, true, true}));
    {
        X11KeyClient rival;
        QVERIFY(!rival.grab(kF5, XCB_MOD_MASK_CONTROL));
        QVERIFY(!rival.grab(kF5 + 2, XCB_MOD_MASK_CONTROL));
        QVERIFY(!rival.grab(kF5 + 3, XCB_MOD_MASK_CONTROL));   // Ctrl+F8
        QVERIFY(!rival.grab(kF5 + 4, XCB_MOD_MASK_CONTROL));   // Ctrl+F9
    }

    m_window->close();
    QVERIFY(!m_window->isVisible());
    X11KeyClient after;
    // Ours are free again; the holder keeps its key.
    QVERIFY(after.grab(kF5, XCB_MOD_MASK_CONTROL));
    QVERIFY(after.grab(kF5 + 2, XCB_MOD_MASK_CONTROL));
    QVERIFY(after.grab(kF5 + 3, XCB_MOD_MASK_CONTROL));
    QVERIFY(after.grab(kF5 + 4, XCB_MOD_MASK_CONTROL));
    QVERIFY(!after.grab(kF5 + 1, XCB_MOD_MASK_CONTROL));
}

void TestE2eMainWindow::leftPressShowsTheWindowAndTheMenu()
{
    startTrayHost();
    makeWindow();
    frmDocument *doc = m_window->activeDocument();
    doc->rtfText()->setText(QStringLiteral("Ein Satz zum Vorlesen."));
    doc->SpeakBtn_Click();
    FakeSpeechVoice *voice = activeVoice();
    QVERIFY(voice && voice->count(QStringLiteral("Speak")) == 1);
    hideInTray();

    openTrayMenu(1);
    if (QTest::currentTestFailed())
        return;
    QMenu *popmenu = trayMenu();
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());

    // "Software anzeigen" stops the reading and leaves the window shown.
    voice->clearCalls();
    QTest::qWait(200); // the menu takes clicks once it has the pointer
    QVERIFY(X11Desktop::click(entryCentre("mnuTrayShowSoftware"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(!popmenu->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(voice->calls.contains(QStringLiteral("Speak(,2)")), 5000);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
    QVERIFY(X11Desktop::mainWindowMapped(QCoreApplication::applicationPid()));
}

void TestE2eMainWindow::rightReleaseShowsOnlyTheMenu()
{
    startTrayHost();
    makeWindow();
    hideInTray();
    openTrayMenu(3);
    if (QTest::currentTestFailed())
        return;
    QMenu *popmenu = trayMenu();
    QVERIFY(!m_window->isVisible());
    QTest::qWait(200);
    QVERIFY(X11Desktop::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!popmenu->isVisible(), 5000);
    QTest::qWait(100);
    QVERIFY(!m_window->isVisible());
}

// "Beenden" goes the way of "&Beenden": every document window closes, the
// unload handling runs and the window object goes.
void TestE2eMainWindow::trayExitClosesLikeFileExit()
{
    startTrayHost();
    makeWindow();
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), 1);
    QPointer<frmDocument> doc = m_window->activeDocument();
    hideInTray();

    openTrayMenu(3);
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(200);
    QVERIFY(X11Desktop::click(entryCentre("mnuTrayExit"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window, 5000);
    QVERIFY(!doc);
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::opened(), QStringLiteral("?")), QStringLiteral("0"));
    // The document window's closing stored its settings.
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::setting(QStringLiteral("AutoReadClipboard")), QStringLiteral("?")),
             QStringLiteral("1"));
    // The icon left the tray and the keys are free.
    QTRY_VERIFY_WITH_TIMEOUT(!X11Desktop::shows(QCoreApplication::applicationPid(), X11Desktop::WindowKind::TrayIcon), 5000);
    X11KeyClient after;
    for (int key = 0; key < 3; ++key)
        QVERIFY(after.grab(kF5 + key, XCB_MOD_MASK_CONTROL));
}

QTEST_MAIN(TestE2eMainWindow)
#include "tst_e2e_main_window.moc"
