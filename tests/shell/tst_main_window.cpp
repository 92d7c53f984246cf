#include "AppFolder.h"
#include "CommandsByName.h"
#include "FileCommands.h"
#include "MainMenus.h"
#include "MainWindowFixture.h"
#include "PanelStatusBar.h"
#include "RegistryPaths.h"
#include "RichTextBox.h"
#include "SettingsTable.h"
#include "WindowCommands.h"
#include "mdlRegistry.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A hidden menu can still be in the bar's action list, so only the visible flag tells what the
// user sees. The action carries the menu's own object name.
QStringList visibleTopMenus(QMenuBar *bar)
{
    QStringList names;
    for (QAction *a : bar->actions())
        if (a->isVisible())
            names << a->objectName();
    return names;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadOpensFirstTxtInSlotOne();
    void missingFirstTxtLeavesDocumentOne();
    void pipeAsFirstTxtIsRefusedWithAMessage();
    void menuTree_data();
    void menuTree();
    void menuBarShowsNeitherTheTrayNorTheInsertMenu();
    void windowListEndsTheWindowMenu();
    void commandEntriesAreEnabled();
    void menuStateFollowsDocumentsSelectionAndClipboard();
    void pageCopiedByADocumentWindowCountsAsRead();
    void lineNumber();
    void cancelledCloseKeepsTheSlot();
    void closeWithoutActiveWindowMakesOneAndClosesIt();
    void titleNamesTheDocumentLeftInFront_data();
    void titleNamesTheDocumentLeftInFront();
    void readingEntriesCallTheActiveWindow_data();
    void readingEntriesCallTheActiveWindow();
    void readingEntriesWithoutWindowDoNothing();
    void readingStateShowsInTheMenus();
    void trayReadEntryFollowsTheBoxFromTheStart_data();
    void trayReadEntryFollowsTheBoxFromTheStart();
    void allSlotsTaken();
    void menuCommandsAreCallableByName();
    void cascadeUnmaximises();
    void tileVertically();
    void minimisedWithoutTrayStaysInTheTaskBar();
    void exitClosesDocumentsFirst();
    void documentWindowsHaveNoControlBox();
    void documentWindowsWearTheSkin();
    void windowIconComesInEverySize();
    void clipboardIsFirstLookedAtOnceTheWindowIsOnScreen();

private:
    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
};

void TestMainWindow::init()
{
    m_window = m_fixture.make();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// m_window may already be null: exitClosesDocumentsFirst() deletes it itself, and deleting null
// does nothing.
void TestMainWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestMainWindow::loadOpensFirstTxtInSlotOne()
{
    const QString firstTxt = AppFolder::file(QStringLiteral("\\first.txt"));
    QVERIFY(QFile::exists(firstTxt));
    frmDocument *doc = m_window->document(1);
    QVERIFY(doc);
    QCOMPARE(m_window->activeDocument(), doc);
    QCOMPARE(doc->windowTitle(), firstTxt);
    QCOMPARE(doc->Tag(), QStringLiteral("1"));
    // The box gives its line ends as CR LF whatever the file has, so the file's text is brought to
    // that form before comparing.
    QCOMPARE(doc->rtfText()->Text(), RichTextBox::toCrLf(readFile(firstTxt)));
    QCOMPARE(doc->rtfText()->SelStart(), 0);
    QCOMPARE(m_window->documents().DocumentCount, qint16(1));
    // The slot handed out last; it is -1 after a request that found none free, as allSlotsTaken()
    // checks.
    QCOMPARE(m_window->documents().NewDocumentSlot, qint16(1));
    QVERIFY(!m_window->changeMarks().DocumentChanged(1));
    QCOMPARE(m_window->mdiArea()->subWindowList().size(), 1);
    QVERIFY(m_window->mdiArea()->currentSubWindow()->isMaximized());
    QVERIFY(m_window->sbStatusBar()->isVisible());
    // The maximised document's caption joins the frame's, as in any MDI frame.
    QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("Vorlesa")));
    QCOMPARE(m_window->Timer1()->interval(), 2);
}

void TestMainWindow::missingFirstTxtLeavesDocumentOne()
{
    QTemporaryDir empty;
    const QByteArray appDir = qgetenv("VORLESA_APP_DIR");
    // The variable is changed only while the second window is being made and restored before any
    // check on it, since a failing check returns from the function and would leave later tests
    // with the wrong folder.
    qputenv("VORLESA_APP_DIR", empty.path().toLocal8Bit());
    std::unique_ptr<frmMain> window(m_fixture.make());
    qputenv("VORLESA_APP_DIR", appDir);
    frmDocument *doc = window->document(1);
    QVERIFY(doc);
    QCOMPARE(doc->windowTitle(), QStringLiteral("Document 1"));
    QVERIFY(doc->rtfText()->Text().isEmpty());
    QCOMPARE(window->documents().DocumentCount, qint16(1));
    QVERIFY(!window->document(2));
}

// A pipe where "first.txt" should be: opening it would wait for a writer
// and hold the window before it ever appears. It is refused with a word.
void TestMainWindow::pipeAsFirstTxtIsRefusedWithAMessage()
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("first.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // Should the window wait on the pipe after all, a writer that comes and
    // goes lets it go on, and the test fails instead of hanging.
    std::mutex mutex;
    std::condition_variable done;
    bool made = false;
    bool hadToRelease = false;
    // Waits up to 10 seconds for made. If the window is stuck opening the pipe, opening the other
    // end wakes it and closing that end gives it end of file. O_NONBLOCK keeps this thread from
    // getting stuck in turn: with no reader the open fails and fd is negative.
    std::thread release([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (done.wait_for(lock, std::chrono::seconds(10), [&] { return made; }))
            return;
        hadToRelease = true;
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });

    QString message;
    QTimer answer;
    answer.setInterval(10);
    // The box is shown while make() is still running, so the test cannot answer it in line. The
    // timer fires in the box's own event loop, keeps the text for the checks and presses OK;
    // without it make() would not return.
    connect(&answer, &QTimer::timeout, &answer, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            message = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();

    const QByteArray appDir = qgetenv("VORLESA_APP_DIR");
    qputenv("VORLESA_APP_DIR", folder.path().toLocal8Bit());
    std::unique_ptr<frmMain> window(m_fixture.make());
    qputenv("VORLESA_APP_DIR", appDir);
    {
        // Set under the lock, so the helper either sees it in its predicate before sleeping or
        // gets the notification.
        const std::lock_guard<std::mutex> lock(mutex);
        made = true;
    }
    done.notify_one();
    // Joined before the first check: a failing QVERIFY returns, and destroying a thread that has
    // not been joined ends the program. After the join hadToRelease can be read without the lock.
    release.join();

    QVERIFY(!hadToRelease);
    QVERIFY2(message.contains(QStringLiteral("keine gewöhnliche Datei")), qPrintable(message));
    QVERIFY(message.contains(pipe));
    frmDocument *doc = window->document(1);
    QVERIFY(doc);
    QCOMPARE(doc->windowTitle(), QStringLiteral("Document 1"));
}

// Every menu and entry: where it hangs, its caption and shortcut as the
// user sees them.
void TestMainWindow::menuTree_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("entries"); // name|caption|shortcut, "-" for a separator

    QTest::newRow("Datei") << "mnuFile" << QStringList{
        "mnuFileNew|&Neu|Ctrl+N", "mnuFileOpen|&Öffnen...|Ctrl+O", "mnuFileOpenAsText|Als &Text öffnen...|", "-", "mnuFileSave|&Speichern|Ctrl+S",
        "mnuFileSaveAs|Speichern &als...|", "-", "mnuFilePrint|&Speichern als...|Ctrl+P", "-",
        "mnuFileClose|&Schließen|", "mnuFileExit|&Beenden|"};
    QTest::newRow("Kontrolle") << "mnuCtl" << QStringList{
        "mnuCtlSpeak|&Sprechen|", "mnuCtlStop|S&top|", "mnuCtlPause|&Pause|", "-",
        "mnuCtlFile1|In &Datei speichern|", "mnuCtlFile|Wi&edergabe|"};
    QTest::newRow("Bearbeiten") << "mnuEdit" << QStringList{
        "mnuEditCut|&Ausschneiden|Ctrl+X", "mnuEditCopy|&Kopieren|Ctrl+C", "mnuEditPaste|&Einfügen|Ctrl+V",
        "mnuEditSelectAll|A&lles auswählen|Ctrl+A", "-", "mnuEditFind|&Suchen oder Ersetzen ...|Ctrl+F"};
    QTest::newRow("Format") << "mnuFormat" << QStringList{
        "mnuFormatFont|&Schrift...|F9", "-", "mnuFormatBullets|&Zeichen|Ctrl+B",
        "mnuFormatChangeCase|Case &umkehren|", "mnuFormatScript|&Skript|"};
    QTest::newRow("Case") << "mnuFormatChangeCase" << QStringList{
        "mnuFormatCSLower|Case &1|Ctrl+L", "mnuFormatCSUpper|Case &2|Ctrl+U", "mnuFormatCSSC|Satzs&tellung|Ctrl+J"};
    QTest::newRow("Skript") << "mnuFormatScript" << QStringList{
        "mnuFormatSubScript|Su&berskript|", "mnuFormatSuperScript|S&uperSkript|", "mnuFormatNoScript|&Kein Skript|"};
    QTest::newRow("Einfügen") << "mnuInsert" << QStringList{
        "mnuInsertVoice|Stimme|", "mnuInsertSpeed|Geschwindigkeit|", "mnuInsertPronunciation|Aussprache|", "-",
        "mnuInsertMute|Stumm|"};
    QTest::newRow("Website") << "mnuWebsite" << QStringList{
        "munTIME|TIME|", "mnuESPN|ESPN|", "mnuCNET|CNET|", "mnuABC|ABC|", "mnuReuters|Reuters|",
        "mnuMSNBC|MSNBC|", "mnuYahoo|Yahoo|", "mnuBBC|BBC|", "mnuCNN|CNN|", "mnuVOA|Voice Of America|",
        "munGoogle|Google|"};
    QTest::newRow("Fenster") << "mnuWindow" << QStringList{
        "mnuWindowNewWindow|&Neues Fenster|", "-", "mnuWindowCascade|&Anordnen|",
        "mnuWindowTileHorizontal|Horizontal a&nordnen|", "mnuWindowTileVertical|&Vertikal anordnen|",
        "mnuWindowArrangeIcons|&Arrange Icons|"};
    QTest::newRow("Hilfe") << "mnuHelp" << QStringList{
        "mnuHelphelp|Hilfedatei|F1", "-", "mnuHelpEmail|E-Mail versenden|", "mnuHelpWebsite|Website betrachten|",
        "-", "mnuHelpAbout|Ü&ber|"};
    QTest::newRow("PopUp") << "mnuPopUp" << QStringList{
        "mnuPopCut|Ausschneiden|", "mnuPopCopy|Kopieren|", "mnuPopPaste|Einfügen|", "-", "mnuPopFont|Schrift|",
        "-", "mnuPopSpeak|Sprechen|", "mnuPopPause|Pause|", "mnuPopStop|Stop|"};
    QTest::newRow("Popmenu") << "Popmenu" << QStringList{
        "mnuTrayShowSoftware|Software anzeigen|", "mnuTraymenu9", "mnuTrayReadClipboard|Aus Zwischenanlage vorlesen|Ctrl+F5",
        "mnuTrayStop|Stop|Ctrl+F6", "mnuTrayPause|Pause|Ctrl+F7", "mnuTrayResume|Wiederholen|", "mnuTraySp1",
        "mnuTrayPlayFile|Datei wiedergeben|", "mnuTraySp2", "mnuTrayHelp|Hilfe|", "mnuTrayAbout|Über|",
        "mnuTraysp3", "mnuTrayExit|Beenden|"};
}

void TestMainWindow::menuTree()
{
    QFETCH(QString, parent);
    QFETCH(QStringList, entries);
    QMenu *menu = m_window->findChild<QMenu *>(parent);
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    // Checked first, so that actions[i] below stays in range.
    QCOMPARE(actions.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries[i].split(QLatin1Char('|'));
        QAction *a = actions[i];
        if (parts.size() == 1) {
            QVERIFY2(a->isSeparator(), qPrintable(entries[i]));
            if (parts[0] != QLatin1String("-"))
                QCOMPARE(a->objectName(), parts[0]);
            continue;
        }
        QCOMPARE(a->objectName(), parts[0]);
        QCOMPARE(a->text(), parts[1]);
        QCOMPARE(a->shortcut(), QKeySequence(parts[2]));
        // A search by name from the window must end at this very action, since the other tests
        // reach entries that way; a second action of the same name could be found in its place.
        QCOMPARE(m_window->findChild<QAction *>(parts[0]), a);
    }
}

void TestMainWindow::menuBarShowsNeitherTheTrayNorTheInsertMenu()
{
    // The parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(visibleTopMenus(m_window->menuBar()),
             (QStringList{"mnuFile", "mnuCtl", "mnuEdit", "mnuFormat", "mnuWebsite", "mnuWindow", "mnuHelp"}));
    QCOMPARE(m_window->findChild<QMenu *>("mnuFile")->title(), QStringLiteral("&Datei"));
    QCOMPARE(m_window->findChild<QMenu *>("mnuCtl")->title(), QStringLiteral("&Kontrolle"));
    QCOMPARE(m_window->findChild<QMenu *>("mnuWebsite")->title(), QStringLiteral("Web&site"));
    QCOMPARE(m_window->findChild<QMenu *>("mnuInsert")->title(), QStringLiteral("&Einfügen"));
    QCOMPARE(m_window->findChild<QMenu *>("Popmenu")->title(), QStringLiteral("Popmenu"));
    QVERIFY(!m_window->menuBar()->actions().contains(m_window->findChild<QMenu *>("mnuPopUp")->menuAction()));
}

void TestMainWindow::windowListEndsTheWindowMenu()
{
    m_window->mnuFileNew_Click();
    QMenu *menu = m_window->findChild<QMenu *>("mnuWindow");
    // The window list is built when the menu is about to open, so the test sends the signal
    // itself.
    emit menu->aboutToShow();
    QList<QAction *> actions = menu->actions();
    // Six fixed entries, then a separator and one entry for each of the two windows. The number in
    // front of a title doubles as its mnemonic.
    QCOMPARE(actions.size(), 6 + 3);
    QVERIFY(actions[6]->isSeparator());
    QCOMPARE(actions[7]->text(), QStringLiteral("&1 ") + m_window->document(1)->windowTitle());
    QCOMPARE(actions[8]->text(), QStringLiteral("&2 Document 2"));
    QVERIFY(actions[8]->isChecked());
    actions[7]->trigger();
    QCOMPARE(m_window->activeDocument(), m_window->document(1));

    // Rebuilt, not appended, when the menu opens again.
    emit menu->aboutToShow();
    // Still 6 + 3. The actions are read from the menu again, because those fetched before the
    // rebuild may be gone.
    QCOMPARE(menu->actions().size(), 9);
    QVERIFY(menu->actions()[7]->isChecked());
}

void TestMainWindow::commandEntriesAreEnabled()
{
    m_window->setMenu();
    for (const char *name : {"mnuFileNew", "mnuFileClose", "mnuFileExit", "mnuCtlSpeak", "mnuWindowCascade",
                             "mnuHelphelp", "mnuHelpAbout", "mnuTrayShowSoftware", "mnuTrayExit", "mnuPopSpeak"})
        QVERIFY2(m_window->findChild<QAction *>(name)->isEnabled(), name);
    QVERIFY(m_window->findChild<QAction *>("mnuCtlFile")->isEnabled());
}

// A web page the window copied to read or save it is not read once more
// by the clipboard reader.
void TestMainWindow::pageCopiedByADocumentWindowCountsAsRead()
{
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("Seite"));
    emit m_window->activeDocument()->pageCopiedToClipboard(QStringLiteral("Seite"));
    QCOMPARE(m_window->LastClipboardText(), QStringLiteral("Seite"));
    m_fixture.clipboard.clear();
}

void TestMainWindow::menuStateFollowsDocumentsSelectionAndClipboard()
{
    auto enabled = [this](const char *name) { return m_window->findChild<QAction *>(name)->isEnabled(); };
    QVERIFY(enabled("mnuFileClose"));
    QVERIFY(enabled("mnuCtl"));
    QVERIFY(enabled("mnuWebsite"));

    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("text"));
    RichTextBox *box = m_window->activeDocument()->rtfText();
    box->setSelStart(0);
    MenuStateRule::Input input = m_window->menuStateInput();
    QCOMPARE(input.documentCount, 1);
    // Three states: true, false for a document without a selection, and no value at all when no
    // document is open.
    QCOMPARE(input.hasSelection, std::optional<bool>(false));
    QVERIFY(input.clipboardHasText);

    QVERIFY(box->setSelLength(4));
    // A picture makes the clipboard non-empty but must not count as text.
    m_fixture.clipboard.copyPictureFromOtherProgram();
    input = m_window->menuStateInput();
    QCOMPARE(input.hasSelection, std::optional<bool>(true));
    QVERIFY(!input.clipboardHasText);
    m_fixture.clipboard.clear();
    QVERIFY(!m_window->menuStateInput().clipboardHasText);

    // Closing the last document: the entries of an open document go off,
    // New and Exit stay.
    m_window->mnuFileClose_Click();
    // There is no setMenu() call here: closing and New have to refresh the entries themselves.
    QCOMPARE(m_window->documents().DocumentCount, qint16(0));
    QVERIFY(!m_window->activeDocument());
    QCOMPARE(m_window->menuStateInput().hasSelection, std::optional<bool>());
    for (const char *name : {"mnuFileClose", "mnuCtl", "mnuWebsite", "mnuInsert", "mnuWindowCascade",
                             "mnuWindowTileHorizontal", "mnuWindowTileVertical", "mnuWindowArrangeIcons",
                             "mnuFormatChangeCase", "mnuFormatScript"})
        QVERIFY2(!enabled(name), name);
    QVERIFY(enabled("mnuFileNew"));
    QVERIFY(enabled("mnuFileExit"));

    m_window->mnuFileNew_Click();
    QVERIFY(enabled("mnuFileClose"));
    QVERIFY(enabled("mnuCtl"));
}

void TestMainWindow::lineNumber()
{
    RichTextBox *box = m_window->activeDocument()->rtfText();
    box->setText(QStringLiteral("eins\nzwei\ndrei drei"));
    // The text box reports caret moves itself.
    box->setSelStart(14); // "eins\r\nzwei\r\n" is 12: inside "drei"
    // The report after a caret move may come later, hence the retry; ShowLineNumber() further down
    // must have written the text when it returns.
    QTRY_COMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Line Number: 3"));
    box->setSelStart(0);
    QTRY_COMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Line Number: 1"));

    box->setSelStart(12); // the first character of the third line
    m_window->ShowLineNumber();
    QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Line Number: 3"));
    box->setSelStart(5); // the line break after "eins"
    m_window->ShowLineNumber();
    QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("Line Number: 1"));
}

// A slot may be freed only when the window has really closed. If a refused close freed it, the
// next New would hand slot 1 to a second window while the first still uses it.
void TestMainWindow::cancelledCloseKeepsTheSlot()
{
    frmDocument *first = m_window->document(1);
    // Refuses the close of the window it filters and counts how often it did so.
    CancelClose cancel;
    first->installEventFilter(&cancel);

    m_window->mnuFileClose_Click();
    QCOMPARE(cancel.refused, 1);
    QCOMPARE(m_window->document(1), first);
    QVERIFY(m_window->documents().DocumentSlotUsed(1));
    QCOMPARE(m_window->documents().DocumentCount, qint16(1));
    QVERIFY(first->isVisible());

    // A following New does not reuse it.
    frmDocument *second = m_window->mnuFileNew_Click();
    QVERIFY(second);
    QCOMPARE(second->Tag(), QStringLiteral("2"));
    QCOMPARE(second->windowTitle(), QStringLiteral("Document 2"));
    QCOMPARE(m_window->documents().DocumentCount, qint16(2));

    // A close that goes through frees the slot for the next window.
    m_window->mnuFileClose_Click();
    QVERIFY(!m_window->documents().DocumentSlotUsed(2));
    QCOMPARE(m_window->documents().DocumentCount, qint16(1));
    // The table is up to date at once, while the MDI area may drop the closed window later.
    QTRY_COMPARE(m_window->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(m_window->mnuFileNew_Click()->Tag(), QStringLiteral("2"));
    first->removeEventFilter(&cancel);
}

void TestMainWindow::closeWithoutActiveWindowMakesOneAndClosesIt()
{
    m_window->mnuFileClose_Click();
    QCOMPARE(m_window->documents().DocumentCount, qint16(0));
    QTRY_VERIFY(m_window->mdiArea()->subWindowList().isEmpty());
    // The wait above makes sure that this close finds no window left. The count must then end at 0
    // again and not fall to -1.
    m_window->mnuFileClose_Click();
    QCOMPARE(m_window->documents().DocumentCount, qint16(0));
    QVERIFY(!m_window->documents().DocumentSlotUsed(1));
    QCOMPARE(m_window->documents().NewDocumentSlot, qint16(1));
}

void TestMainWindow::readingEntriesCallTheActiveWindow_data()
{
    QTest::addColumn<QString>("entry");
    // The window is brought into this state first so that the entry is enabled: the Pause rows
    // need a voice that speaks, the Resume row one that is paused.
    QTest::addColumn<int>("state"); // 0 idle, 1 speaking, 2 paused
    QTest::addColumn<QString>("call");
    QTest::newRow("Sprechen") << "mnuCtlSpeak" << 0 << "Speak";
    QTest::newRow("popup Sprechen") << "mnuPopSpeak" << 0 << "Speak";
    QTest::newRow("Pause") << "mnuCtlPause" << 1 << "Pause";
    QTest::newRow("popup Pause") << "mnuPopPause" << 1 << "Pause";
    QTest::newRow("tray Pause") << "mnuTrayPause" << 1 << "Pause";
    QTest::newRow("tray Wiederholen") << "mnuTrayResume" << 2 << "Resume";
    // Stopping shows up as a Speak call with empty text and 2 as its second argument, not as a
    // call named Stop.
    QTest::newRow("Stop") << "mnuCtlStop" << 1 << "Speak(,2)";
    QTest::newRow("popup Stop") << "mnuPopStop" << 1 << "Speak(,2)";
    QTest::newRow("tray Stop") << "mnuTrayStop" << 1 << "Speak(,2)";
    QTest::newRow("Software anzeigen stops") << "mnuTrayShowSoftware" << 1 << "Speak(,2)";
}

void TestMainWindow::readingEntriesCallTheActiveWindow()
{
    QFETCH(QString, entry);
    QFETCH(int, state);
    QFETCH(QString, call);

    // Two windows: only the active one is called.
    frmDocument *other = m_window->document(1);
    frmDocument *active = m_window->mnuFileNew_Click();
    active->rtfText()->setText(QStringLiteral("Ein Satz."));
    FakeSpeechVoice *voice = MainWindowFixture::voiceOf(active);
    FakeSpeechVoice *otherVoice = MainWindowFixture::voiceOf(other);
    QVERIFY(voice && otherVoice);
    // A paused window has to speak first, so state 2 runs through both clicks.
    if (state >= 1)
        active->SpeakBtn_Click();
    if (state == 2)
        active->PauseBtn_Click();
    // Drops the calls of the preparation, or the Speak from state 1 could pass for the entry's
    // own.
    voice->clearCalls();
    otherVoice->clearCalls();

    QAction *action = m_window->findChild<QAction *>(entry);
    // trigger() does nothing on a disabled action, and the failure would then look like a missing
    // call.
    QVERIFY(action->isEnabled());
    action->trigger();
    // Rows hold either a full entry with its arguments or a bare method name, hence two ways of
    // looking it up.
    QVERIFY2(voice->calls.contains(call) || voice->count(call) > 0, qPrintable(voice->calls.join(u'|')));
    QVERIFY2(otherVoice->calls.isEmpty(), qPrintable(otherVoice->calls.join(u'|')));
}

void TestMainWindow::readingEntriesWithoutWindowDoNothing()
{
    m_window->mnuFileClose_Click();
    QTRY_VERIFY(m_window->mdiArea()->subWindowList().isEmpty());
    for (const char *name : {"mnuCtlSpeak", "mnuCtlStop", "mnuCtlPause", "mnuPopSpeak", "mnuTrayReadClipboard",
                             "mnuTrayResume", "mnuTrayStop", "mnuTrayPause"}) {
        QAction *a = m_window->findChild<QAction *>(name);
        // Called as if enabled, as the tray or a hot key might.
        a->setEnabled(true);
        a->trigger();
    }
    QVERIFY(m_window->mdiArea()->subWindowList().isEmpty());
    QCOMPARE(m_window->documents().DocumentCount, qint16(0));
}

void TestMainWindow::readingStateShowsInTheMenus()
{
    auto state = [this](const char *name) {
        QAction *a = m_window->findChild<QAction *>(name);
        return QString::fromLatin1(a->isEnabled() ? "on" : "off") + (a->isVisible() ? "" : "/hidden");
    };
    m_window->showReadingState(false, false);
    QCOMPARE(state("mnuCtlStop"), QStringLiteral("off"));
    QCOMPARE(state("mnuTrayPause"), QStringLiteral("off"));
    QCOMPARE(state("mnuTrayResume"), QStringLiteral("off/hidden")); // a hidden entry is disabled too
    m_window->showReadingState(true, true);
    // While paused, the entries of the menu bar and the context menu stay on, whereas the tray
    // menu swaps Pause for Resume.
    for (const char *name : {"mnuCtlPause", "mnuPopPause", "mnuCtlStop", "mnuPopStop", "mnuTrayStop"})
        QCOMPARE(state(name), QStringLiteral("on"));
    QCOMPARE(state("mnuTrayPause"), QStringLiteral("off/hidden"));
    QCOMPARE(state("mnuTrayResume"), QStringLiteral("on"));
    m_window->showReadingState(true, false);
    QCOMPARE(state("mnuTrayPause"), QStringLiteral("on"));
    QCOMPARE(state("mnuTrayResume"), QStringLiteral("off/hidden"));

    // With the clipboard being read automatically, the entry that reads it by hand is off.
    m_window->showAutoReadClipboard(true);
    QCOMPARE(state("mnuTrayReadClipboard"), QStringLiteral("off"));
    m_window->showAutoReadClipboard(false);
    QCOMPARE(state("mnuTrayReadClipboard"), QStringLiteral("on"));
}

void TestMainWindow::trayReadEntryFollowsTheBoxFromTheStart_data()
{
    QTest::addColumn<QString>("stored"); // "" = a fresh profile
    QTest::addColumn<bool>("checked");
    QTest::newRow("fresh profile") << "" << true;
    QTest::newRow("stored 1") << "1" << true;
    QTest::newRow("stored 0") << "0" << false;
}

// "Aus Zwischenanlage vorlesen" is offered only while the box of the
// window in front leaves the clipboard to the user, from the first window on.
void TestMainWindow::trayReadEntryFollowsTheBoxFromTheStart()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    delete m_window;
    m_window = nullptr;
    QFile::remove(mdlRegistry::storeFilePath());
    if (!stored.isEmpty())
        mdlRegistry::WriteRegString(RegistryPaths::setting(QStringLiteral("AutoReadClipboard")), stored);
    m_window = m_fixture.make();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QAction *entry = m_window->findChild<QAction *>(QStringLiteral("mnuTrayReadClipboard"));
    QCOMPARE(m_window->activeDocument()->autoReadClipboardValue(), checked ? 1 : 0);
    QCOMPARE(entry->isEnabled(), !checked);

    // A second window follows the same stored value.
    m_window->mnuFileNew_Click();
    QCOMPARE(entry->isEnabled(), !checked);
}

void TestMainWindow::allSlotsTaken()
{
    // Starts at 2 because the main window opens with a document in slot 1.
    for (int i = 2; i <= DocumentTable::SlotCount; ++i)
        QVERIFY(m_window->mnuFileNew_Click());
    QCOMPARE(m_window->documents().DocumentCount, qint16(30));
    QVERIFY(!m_window->mnuFileNew_Click());
    QCOMPARE(m_fixture.messages, QStringList{FileCommands::noFurtherWindowMessage()});
    QCOMPARE(m_window->documents().NewDocumentSlot, qint16(-1));
    QCOMPARE(m_window->documents().DocumentCount, qint16(30));
    QCOMPARE(m_window->mdiArea()->subWindowList().size(), 30);
}

// The menus' command classes answer by name, as the document windows do,
// and the toolbar's New button runs File > New.
void TestMainWindow::menuCommandsAreCallableByName()
{
    // The count runs 1, 2, 3 and back to 2, one step for each command that has to take effect.
    QCOMPARE(m_window->documents().DocumentCount, 1);
    QVERIFY(CommandsByName::invoke(m_window->fileCommands(), "mnuFileNew_Click"));
    QCOMPARE(m_window->documents().DocumentCount, 2);
    m_window->actions().action(QStringLiteral("New"))->trigger();
    QCOMPARE(m_window->documents().DocumentCount, 3);
    QCOMPARE(m_window->activeDocument()->windowTitle(), QStringLiteral("Document 3"));
    QVERIFY(CommandsByName::invoke(m_window->windowCommands(), "mnuWindowTileHorizontal_Click"));
    // Each document sits in an MDI subwindow, its parent; tiling must take that out of the
    // maximised state.
    QVERIFY(!m_window->activeDocument()->parentWidget()->isMaximized());
    QVERIFY(CommandsByName::invoke(m_window->fileCommands(), "mnuFileClose_Click"));
    QCOMPARE(m_window->documents().DocumentCount, 2);
}

void TestMainWindow::cascadeUnmaximises()
{
    QMdiSubWindow *sub = m_window->mdiArea()->currentSubWindow();
    QVERIFY(sub->isMaximized());
    m_window->findChild<QAction *>("mnuWindowCascade")->trigger();
    QVERIFY(!sub->isMaximized());
    // Once cascaded, the whole window has to lie inside the visible area.
    QVERIFY(m_window->mdiArea()->viewport()->rect().contains(sub->geometry()));
}

void TestMainWindow::titleNamesTheDocumentLeftInFront_data()
{
    QTest::addColumn<int>("closed"); // the slot closed of three
    QTest::newRow("the one in front") << 3;
    QTest::newRow("one behind") << 1;
}

// The frame's title names the maximised document in front, also once
// another has closed.
void TestMainWindow::titleNamesTheDocumentLeftInFront()
{
    QFETCH(int, closed);
    m_window->mnuFileNew_Click();
    m_window->mnuFileNew_Click();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vorlesa - [Document 3]"));
    auto *doomed = m_window->document(closed);
    QVERIFY(m_window->closeDocumentWindow(doomed));
    QTRY_VERIFY(!m_window->mdiArea()->subWindowList().contains(qobject_cast<QMdiSubWindow *>(doomed)));
    QCoreApplication::processEvents();
    const frmDocument *front = m_window->activeDocument();
    QVERIFY(front);
    QVERIFY(front->Tag() != QString::number(closed));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vorlesa - [") + front->windowTitle() + QLatin1Char(']'));
    // A window made after that names itself alone.
    frmDocument *next = m_window->mnuFileNew_Click();
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Vorlesa - [") + next->windowTitle() + QLatin1Char(']'));
    m_window->mnuFileClose_Click();

    // The last one closed, the title is the program's alone.
    m_window->mnuFileClose_Click();
    m_window->mnuFileClose_Click();
    QTRY_COMPARE(m_window->mdiArea()->subWindowList().size(), 0);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vorlesa"));
}

void TestMainWindow::tileVertically()
{
    m_window->mnuFileNew_Click();
    m_window->findChild<QAction *>("mnuWindowTileVertical")->trigger();
    const auto subs = m_window->mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 2);
    QVERIFY(!subs[0]->isMaximized() && !subs[1]->isMaximized());
    // Vertical means side by side: same y, full height, different x. The horizontal tiling below
    // stacks the windows: same x, full width, different y.
    QCOMPARE(subs[0]->height(), m_window->mdiArea()->viewport()->height());
    QCOMPARE(subs[0]->y(), subs[1]->y());
    QVERIFY(subs[0]->x() != subs[1]->x());

    m_window->findChild<QAction *>("mnuWindowTileHorizontal")->trigger();
    QCOMPARE(subs[0]->width(), m_window->mdiArea()->viewport()->width());
    QCOMPARE(subs[0]->x(), subs[1]->x());
    QVERIFY(subs[0]->y() != subs[1]->y());
}

void TestMainWindow::minimisedWithoutTrayStaysInTheTaskBar()
{
    QVERIFY(!m_window->trayIconShown());
    m_window->showMinimized();
    // Gives the state change time to be handled; a window that hides itself on minimising would do
    // so then.
    QTest::qWait(50);
    QVERIFY(m_window->isMinimized());
    // Hidden, it could not be brought back without a tray icon.
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::exitClosesDocumentsFirst()
{
    // Starts from 1 so that the 0 written on leaving can be seen.
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), 1);
    m_window->mnuFileNew_Click();
    CancelClose cancel;
    m_window->document(2)->installEventFilter(&cancel);

    m_window->findChild<QAction *>("mnuFileExit")->trigger();
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->document(2));
    // The default passed is the opposite of the expected value, so a missing registry value fails
    // the check. The refused exit must not have written 0.
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::opened(), "0"), QStringLiteral("1"));

    m_window->document(2)->removeEventFilter(&cancel);
    // Leaves through the tray's entry this time, so both ways out are covered.
    m_window->findChild<QAction *>("mnuTrayExit")->trigger();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->documents().DocumentCount, qint16(0));
    QVERIFY(!m_window->documents().DocumentSlotUsed(1));
    QVERIFY(!m_window->documents().DocumentSlotUsed(2));
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::opened(), "1"), QStringLiteral("0"));

    // The final release writes it once more.
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), 1);
    delete m_window;
    // Keeps cleanup() from deleting the window a second time.
    m_window = nullptr;
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::opened(), "1"), QStringLiteral("0"));
}

void TestMainWindow::documentWindowsHaveNoControlBox()
{
    QMdiSubWindow *sub = m_window->mdiArea()->currentSubWindow();
    const Qt::WindowFlags flags = sub->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!sub->systemMenu());
}

// The skin's condensed 8 pt captions, whether the window takes the skin
// from the main window around it or stands alone and wears its own.
void TestMainWindow::documentWindowsWearTheSkin()
{
    // Without the skin file the font checks below would fail for a reason that has nothing to do
    // with the windows.
    QVERIFY(QFile::exists(AppFolder::file(QStringLiteral("\\winaqua2.skn"))));
    // Declared before the document that uses it, so it is destroyed after it.
    FakeSpeechVoice voice;
    frmDocument alone(nullptr, nullptr, &voice);
    const QList<frmDocument *> docs = {m_window->document(1), &alone};
    for (frmDocument *doc : docs) {
        QVERIFY(doc);
        for (const char *name : {"SpeakBtn", "VoiceCB", "Check1"}) {
            auto *control = doc->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // A style may set a widget's font only when the widget is polished, normally on first
            // show; the standalone window is not shown here, so it is done by hand.
            control->ensurePolished();
            QCOMPARE(control->font().pointSizeF(), 8.0);
        }
    }
}

// The icon is built from pixels rendered into the program at build time; a
// size missing there would leave the window without a sharp icon at it.
void TestMainWindow::windowIconComesInEverySize()
{
    const QIcon icon = m_window->windowIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    // Listing a size is not enough; the pixmap delivered for 32 by 32 has to measure that too.
    QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
}

// The clipboard reader's first tick (the clipboard's text, the store's
// request flag) would hold the window's first paint back: it waits until
// the window is on screen, and then reads what was on the clipboard at
// the start, as before.
void TestMainWindow::clipboardIsFirstLookedAtOnceTheWindowIsOnScreen()
{
    // This test's window alone watches the clipboard.
    delete m_window;
    m_window = nullptr;
    SettingsTable::setAutoReadClipboard(true);
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("Schon da"));
    m_window = m_fixture.make();
    frmMain *window = m_window;
    QCOMPARE(window->LastClipboardText(), QStringLiteral("Schon da "));
    QVERIFY(window->Timer1()->isActive());

    int readsWhenOnScreen = -1;
    QString clipboardWhenOnScreen;
    connect(window, &frmMain::shownOnScreen, this, [&] {
        readsWhenOnScreen = m_fixture.clipboard.reads;
        clipboardWhenOnScreen = m_fixture.clipboard.text();
    });
    const int readsAtShow = m_fixture.clipboard.reads;
    window->show();
    QVERIFY(!window->Timer1()->isActive());
    QSignalSpy onScreen(window, &frmMain::shownOnScreen);
    QVERIFY(onScreen.wait());
    QCOMPARE(readsWhenOnScreen, readsAtShow);
    QCOMPARE(clipboardWhenOnScreen, QStringLiteral("Schon da"));

    // Read, then marked as read.
    QTRY_COMPARE(m_fixture.clipboard.text(), QStringLiteral("Schon da "));
    QVERIFY(MainWindowFixture::voiceOf(window->activeDocument())->calls.join(u'|').contains(QStringLiteral("Schon da")));
    m_fixture.clipboard.clear();
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
