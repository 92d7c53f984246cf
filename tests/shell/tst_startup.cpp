/*
 * Calls Startup inside the test's own process and checks what a start becomes: a messenger that
 * leaves a request, a second start that shows a dialog, or the running instance with a main
 * window. The tests arrange the stored "Opened" value and the lock file, run a start, and read the
 * outcome from its role, its windows and the stored values. The store and the lock file are shared
 * by the starts made here, so several Startup objects can stand for several processes. Results
 * that depend on painting or closing arrive through the event loop and are awaited with the QTRY
 * macros.
 */
#include "InstanceLock.h"
#include "MainWindowFixture.h"
#include "RegistryPaths.h"
#include "Startup.h"
#include "Twips.h"
#include "mdlRegistry.h"
#include "openmsg.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

namespace {

// Who holds the lock when the start under test looks: nobody, this test process through m_holder,
// or a process that has ended. Test rows carry it as int and the tests cast it back.
enum class Holder { None, Live, Dead };

// The default "missing" tells a value that was not written from a stored "0"; several checks
// depend on that difference.
QString flag(const QString &path)
{
    return mdlRegistry::ReadRegValue(path, QStringLiteral("missing"));
}

// A lock file as a process leaves it when it dies holding the lock.
void writeDeadHoldersLock()
{
    // A child that has run and ended supplies a process number that was real but has no live
    // process behind it.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted());
    // Read while the child counts as running: QProcess gives 0 as the number once the process has
    // finished.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile file(InstanceLock::defaultPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Process number, program name and host name, one a line, as QLockFile lays them out. The host
    // has to be this machine's, since a process number can be checked only on the machine it
    // belongs to.
    file.write(QByteArray::number(pid) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roles_data();
    void roles();
    void okEndsTheSecondStartAndChangesNothing();
    void newWindowOpensAMainWindowWithoutTheFlag();
    void flagStaysUpWhileAnyMainWindowRuns_data();
    void flagStaysUpWhileAnyMainWindowRuns();
    void instanceEndsWithItsMainWindow();
    void windowClosedBeforeItsFirstPaintLeavesTheFlagDown();
    void messengerServedBeforeTheApplication_data();
    void messengerServedBeforeTheApplication();
    void commandLine_data();
    void commandLine();

private:
    Startup *makeStartup(const QString &commandLine);

    // Declared before m_startup and so destroyed after it: the factory handed to a Startup calls
    // into this fixture.
    MainWindowFixture m_fixture;
    std::unique_ptr<Startup> m_startup;
    // Plays the running instance: its lock names this test process, which is alive for as long as
    // the test looks at it.
    std::unique_ptr<InstanceLock> m_holder;
};

void TestStartup::init()
{
    // Runs before each data row as well as each plain test, so a flag or lock from one row cannot
    // decide the role in the next.
    QFile::remove(mdlRegistry::storeFilePath());
    QFile::remove(InstanceLock::defaultPath());
}

void TestStartup::cleanup()
{
    // Both possible owners of the lock go before the file is removed; the other way round, a lock
    // still held would lose its file.
    m_startup.reset();
    m_holder.reset();
    QFile::remove(InstanceLock::defaultPath());
}

// The request of a "vorlesa 300" while an instance runs is served before
// the process makes its application object; every other start goes on.
void TestStartup::messengerServedBeforeTheApplication_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("holder");
    // Only the first row is served. Each other row breaks one condition: the holder is dead, the
    // flag is 0, or the command line is no request. The blanks in " 300 " are not what spoils the
    // second row.
    QTest::addColumn<bool>("served");
    QTest::newRow("request, instance runs") << "300" << true << int(Holder::Live) << true;
    QTest::newRow("request, flag left by a dead instance") << " 300 " << true << int(Holder::Dead) << false;
    QTest::newRow("request, flag down") << "300" << false << int(Holder::Live) << false;
    QTest::newRow("no request") << "" << true << int(Holder::Live) << false;
    QTest::newRow("another number") << "301" << true << int(Holder::Live) << false;
}

void TestStartup::messengerServedBeforeTheApplication()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, opened);
    QFETCH(int, holder);
    QFETCH(bool, served);
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), opened ? 1 : 0);
    // This table has only Live and Dead rows, so the else branch means Dead.
    if (Holder(holder) == Holder::Live) {
        m_holder = std::make_unique<InstanceLock>();
        QVERIFY(m_holder->tryAcquire());
    } else {
        writeDeadHoldersLock();
    }
    QCOMPARE(Startup::serveAsMessenger(commandLine), served);
    // A start that is not served leaves the value unwritten, not 0: "301" beside a live instance
    // still reads "missing".
    QCOMPARE(flag(RegistryPaths::web()), served ? QStringLiteral("1") : QStringLiteral("missing"));
    // A stale lock is left for the instance this process becomes.
    if (Holder(holder) == Holder::Dead)
        QVERIFY(!InstanceLock().isHeld());
}

// Replaces the start made before and keeps ownership; the returned pointer is good until the next
// call or cleanup(). The factory is set before Main() runs, so that a start which needs a main
// window gets one from the fixture.
Startup *TestStartup::makeStartup(const QString &commandLine)
{
    m_startup = std::make_unique<Startup>(commandLine);
    m_startup->setMainWindowFactory([this] { return m_fixture.make(); });
    return m_startup.get();
}

void TestStartup::roles_data()
{
    QTest::addColumn<QString>("opened");   // "" = no value stored
    QTest::addColumn<int>("holder");
    QTest::addColumn<QString>("commandLine");

    // Five command lines, two of them requests, meet six states, which makes 30 rows. Only "Opened
    // 1, instance running" counts as a running instance: its rows give 2 messengers and 3 second
    // starts, and the other 25 become the running instance.
    const QStringList commandLines{"300", " 300 ", "abc", "", "/tmp/brief.txt"};
    const struct { const char *name; const char *opened; Holder holder; } states[] = {
        {"no flag", "", Holder::None},
        {"Opened 0", "0", Holder::None},
        {"Opened 0, instance holding the lock", "0", Holder::Live},
        {"Opened 1, instance running", "1", Holder::Live},
        {"Opened 1 left by a process that died", "1", Holder::Dead},
        {"Opened 1 without any lock", "1", Holder::None},
    };
    for (const auto &state : states)
        for (const QString &line : commandLines)
            QTest::addRow("%s, command line \"%s\"", state.name, qPrintable(line))
                << QString::fromLatin1(state.opened) << int(state.holder) << line;
}

void TestStartup::roles()
{
    QFETCH(QString, opened);
    QFETCH(int, holder);
    QFETCH(QString, commandLine);

    // An empty entry writes nothing, so the "no flag" rows run with the value absent instead of 0.
    if (!opened.isEmpty())
        mdlRegistry::WriteRegDword(RegistryPaths::opened(), qint16(opened.toInt()));
    if (Holder(holder) == Holder::Live) {
        m_holder = std::make_unique<InstanceLock>();
        QVERIFY(m_holder->tryAcquire());
    } else if (Holder(holder) == Holder::Dead) {
        writeDeadHoldersLock();
    }

    Startup *startup = makeStartup(commandLine);
    // Set up before Main(), so that a signal sent during the call would be counted too.
    QSignalSpy finished(startup, &Startup::finished);
    startup->Main();

    // The flag and a live holder are both needed. "1" with a dead holder or no lock is stale, and
    // "0" wins even over a live holder; in these cases the start opens a main window.
    const bool instanceRunning = opened == QLatin1String("1") && Holder(holder) == Holder::Live;
    // Comparing trimmed text is enough for this table; that "0300" is a request as well is covered
    // by commandLine().
    const bool request = commandLine.trimmed() == QLatin1String("300");
    if (instanceRunning && request) {
        QCOMPARE(startup->role(), Startup::Role::Messenger);
        QVERIFY(!startup->hasWindows());
        QCOMPARE(flag(RegistryPaths::web()), QStringLiteral("1"));
        QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
    } else if (instanceRunning) {
        QCOMPARE(startup->role(), Startup::Role::SecondStart);
        QVERIFY(!startup->mainWindow());
        QVERIFY(startup->dialog());
        QVERIFY(startup->dialog()->isVisible());
        // Main() has returned while the dialog is still open, so the dialog's answer has to come
        // later through the event loop.
        QVERIFY(!startup->dialog()->isModal());
        QCOMPARE(flag(RegistryPaths::web()), QStringLiteral("missing"));
        QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
    } else {
        QCOMPARE(startup->role(), Startup::Role::RunningInstance);
        QVERIFY(!startup->dialog());
        frmMain *window = startup->mainWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->document(1));
        QCOMPARE(window->isMinimized(), request);
        // Qt's pool keeps to one thread until the window is on screen
        // (a minimised one is at once): its first paint starts no more.
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), request ? QThread::idealThreadCount() : 1);
        QTRY_COMPARE(QThreadPool::globalInstance()->maxThreadCount(), QThread::idealThreadCount());
        // A request that finds no running instance is stored as well, although this start opens
        // the main window itself.
        QCOMPARE(flag(RegistryPaths::web()), request ? QStringLiteral("1") : QStringLiteral("missing"));
        // A minimised window is not painted: its flag is written at once.
        // A shown one has it written once it is on screen.
        if (request)
            QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
        else
            QTRY_COMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
        // Holds the lock unless a live instance does (the flag said 0).
        QCOMPARE(startup->holdsInstanceLock(), Holder(holder) != Holder::Live);
    }
    // No role has reported its end by now, not even the messenger, which has no window to close.
    QCOMPARE(finished.count(), 0);
}

// Compares the store file byte by byte around the second start, so a value written anywhere in it
// would be noticed, not just a change to the two flags.
void TestStartup::okEndsTheSecondStartAndChangesNothing()
{
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), 1);
    m_holder = std::make_unique<InstanceLock>();
    QVERIFY(m_holder->tryAcquire());
    QFile store(mdlRegistry::storeFilePath());
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    // Closed here because the same QFile is opened again below, and that second opening reads the
    // file afresh from its beginning.
    store.close();

    Startup *startup = makeStartup(QStringLiteral("abc"));
    QSignalSpy finished(startup, &Startup::finished);
    startup->Main();
    openmsg *dialog = startup->dialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Vorlesa"));
    QCOMPARE(dialog->msg()->text(), QStringLiteral("Vorlesa wurde geöffnet"));
    QCOMPARE(dialog->Command1()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog->Command2()->text(), QStringLiteral("Neues Fenster öffnen"));
    // Sizes are in twips, 1440 to the inch. At 96 dots per inch that is 15 to a pixel: 5265 by
    // 1515 gives 351 by 101, and the second button sits at 136, 64 with a size of 145 by 25.
    QCOMPARE(dialog->size(), QSize(Twips::toPixelsX(5265), Twips::toPixelsY(1515)));
    QCOMPARE(dialog->Command2()->geometry(),
             QRect(Twips::toPixelsX(2040), Twips::toPixelsY(960), Twips::toPixelsX(2175), Twips::toPixelsY(375)));

    QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!startup->hasWindows());
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), before);
}

void TestStartup::newWindowOpensAMainWindowWithoutTheFlag()
{
    mdlRegistry::WriteRegDword(RegistryPaths::opened(), 1);
    m_holder = std::make_unique<InstanceLock>();
    QVERIFY(m_holder->tryAcquire());

    Startup *startup = makeStartup(QString());
    QSignalSpy finished(startup, &Startup::finished);
    startup->Main();
    QTest::mouseClick(startup->dialog()->Command2(), Qt::LeftButton);
    QTRY_VERIFY(!startup->dialog());
    QVERIFY(startup->mainWindow());
    QVERIFY(startup->mainWindow()->isVisible());
    QVERIFY(startup->mainWindow()->document(1));
    // The lock stays with m_holder; the window opened from the dialog runs without it.
    QVERIFY(!startup->holdsInstanceLock());
    QCOMPARE(finished.count(), 0);

    // The instance still runs: its flag stays up, and the process ends.
    startup->mainWindow()->close();
    QTRY_COMPARE(finished.count(), 1);
    // Closing this window must not write 0, because m_holder's lock still stands for a live
    // instance.
    QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
}

void TestStartup::flagStaysUpWhileAnyMainWindowRuns_data()
{
    QTest::addColumn<bool>("instanceFirst");
    QTest::newRow("second window closed first") << false;
    QTest::newRow("instance closed first") << true;
}

// Two main windows, the instance's and one opened by "Neues Fenster
// öffnen": whichever closes first, the other still serves requests, and
// only the last one takes the flag down.
void TestStartup::flagStaysUpWhileAnyMainWindowRuns()
{
    QFETCH(bool, instanceFirst);
    Startup *instance = makeStartup(QString());
    instance->Main();
    // A shown window writes its flag only once it is on screen. Without this wait the second start
    // could find no flag and become a running instance itself.
    QTRY_COMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
    // Braces are needed: with round brackets around QString() the line would declare a function.
    Startup second{QString()};
    second.setMainWindowFactory([this] { return m_fixture.make(); });
    second.Main();
    QCOMPARE(second.role(), Startup::Role::SecondStart);
    QTest::mouseClick(second.dialog()->Command2(), Qt::LeftButton);
    QTRY_VERIFY(!second.dialog());
    QVERIFY(second.mainWindow());

    // The same steps run for both closing orders; only the roles of the two starts are swapped.
    Startup *closing = instanceFirst ? instance : &second;
    Startup *staying = instanceFirst ? &second : instance;
    closing->mainWindow()->close();
    QTRY_VERIFY(!closing->mainWindow());
    // With the instance closed first, the flag has to outlive the start that held the lock from
    // the beginning.
    QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
    // A request is left for the window still open; a plain start offers
    // another window.
    QVERIFY(Startup::serveAsMessenger(QStringLiteral("300")));
    {
        // Needs no window factory, as a second start only shows its dialog. The inner scope ends
        // it before the last main window closes.
        Startup third{QStringLiteral("abc")};
        third.Main();
        QCOMPARE(third.role(), Startup::Role::SecondStart);
    }

    staying->mainWindow()->close();
    QTRY_VERIFY(!staying->mainWindow());
    // With the last window gone the flag reads 0, so a later "300" is refused by
    // serveAsMessenger() and would have to open a window itself.
    QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("0"));
    QVERIFY(!Startup::serveAsMessenger(QStringLiteral("300")));
}

void TestStartup::instanceEndsWithItsMainWindow()
{
    Startup *startup = makeStartup(QString());
    QSignalSpy finished(startup, &Startup::finished);
    startup->Main();
    QVERIFY(startup->holdsInstanceLock());
    // A rival for the same lock file: it fails while the start holds the lock and must succeed
    // once the main window has gone.
    InstanceLock next;
    QVERIFY(!next.tryAcquire());

    startup->mainWindow()->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!startup->mainWindow());
    QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("0"));
    // The lock is given up when the window ends, while the Startup object still exists; the next
    // instance need not wait for its destruction.
    QVERIFY(!startup->holdsInstanceLock());
    QVERIFY(next.tryAcquire());
}

void TestStartup::windowClosedBeforeItsFirstPaintLeavesTheFlagDown()
{
    Startup *startup = makeStartup(QString());
    QSignalSpy finished(startup, &Startup::finished);
    startup->Main();
    // Closed straight after Main(), before the test returns to the event loop, so the window has
    // had no turn to be painted.
    startup->mainWindow()->close();
    QTRY_COMPARE(finished.count(), 1);
    // Past the time a window may wait for its first paint.
    QTest::qWait(frmMain::OnScreenDeadlineMs + 200);
    // Closing has stored 0. A write still pending for the first paint would have turned it into 1
    // during the wait above.
    QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("0"));
    // Qt's pool, held for that paint, has its size back.
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), QThread::idealThreadCount());
}

void TestStartup::commandLine_data()
{
    // The text must be the number 300 and nothing else once outer blanks are cut off: "0300"
    // passes by its value, while "3000", "300 300" and "300abc" fail.
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("request");
    QTest::newRow("300") << "300" << true;
    QTest::newRow("blanks around") << " 300 " << true;
    QTest::newRow("tab and newline") << "\t300\n" << true;
    QTest::newRow("the same number written otherwise") << "0300" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("word") << "abc" << false;
    QTest::newRow("file name") << "/home/user/300.txt" << false;
    QTest::newRow("another number") << "3000" << false;
    QTest::newRow("two arguments") << "300 300" << false;
    QTest::newRow("number with text") << "300abc" << false;
}

void TestStartup::commandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, request);
    QCOMPARE(Startup::isClipboardRequest(commandLine), request);
    // The whole argument text, as the process receives it.
    QCOMPARE(Startup::isClipboardRequest(Startup::commandLineOf({"vorlesa", commandLine})), request);
    // The program name is dropped and the remaining arguments are joined by one blank, so
    // arguments "300" and "300" become "300 300", which is no request.
    QCOMPARE(Startup::commandLineOf({"vorlesa"}), QString());
    QCOMPARE(Startup::commandLineOf({"vorlesa", "a", "b"}), QStringLiteral("a b"));
}

// Makes a QApplication, which the dialog and main windows need.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
