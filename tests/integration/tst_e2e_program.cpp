#include "InstanceLock.h"
#include "MonitorRecorder.h"
#include "RegistryPaths.h"
#include "SoundMatch.h"
#include "X11Desktop.h"
#include "mdlRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

// The built program on the test's private X display beside a tray host,
// started as the user or another program starts it, speaking into the test
// sound server's null sink.
class TestE2eProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copiedTextIsReadOnceAndThenCarriesOneSpace();
    void sentenceBackDuringAClipboardReading();
    void requestWhileRunningWithAutomaticReadingOff();
    void startWith300HidesInTheTrayAndServesTheRequest();
    void fiftyRequestsAtOnceAreServedAndTheStoreStaysWhole();
    void trayExitEndsTheProgram();
    void leftPressUnderAWindowManagerBringsTheHiddenWindowBack();

private:
    // Starts the program and waits until it runs as the instance.
    QProcess *startInstance(const QStringList &arguments = {});
    // Starts it hidden in the tray, as "vorlesa 300" does, and left-presses
    // its icon once the tray host has placed it.
    void startHiddenAndPressTheTrayIcon();
    static QString flag(const QString &path) { return mdlRegistry::ReadRegValue(path, QStringLiteral("0")); }
    // Whether the null sink played anything since sample `from`.
    bool heardSince(qint64 from) const { return m_sound->peak(from, m_sound->samples()) > 300; }

    std::unique_ptr<QProcess> m_instance;
    std::unique_ptr<MonitorRecorder> m_sound;
};

void TestE2eProgram::initTestCase()
{
    // The program adds its icon once, at load: the host must be there first.
    QTRY_VERIFY_WITH_TIMEOUT(X11Desktop::trayHostRunning(), 10000);
    m_sound = std::make_unique<MonitorRecorder>();
    QVERIFY(m_sound->start());
}

void TestE2eProgram::init()
{
    QFile::remove(mdlRegistry::storeFilePath());
    QFile::remove(InstanceLock::defaultPath());
    // Nobody owns the clipboard.
    QVERIFY(X11Desktop::copy(QString()));
}

void TestE2eProgram::cleanup()
{
    if (m_instance && m_instance->state() != QProcess::NotRunning) {
        m_instance->kill();
        m_instance->waitForFinished(5000);
    }
    m_instance.reset();
}

QProcess *TestE2eProgram::startInstance(const QStringList &arguments)
{
    m_instance = std::make_unique<QProcess>();
    m_instance->setProcessChannelMode(QProcess::ForwardedChannels);
    m_instance->start(QStringLiteral(VORLESA_BINARY), arguments);
    if (!m_instance->waitForStarted(5000))
        return nullptr;
    // "Opened" is written once the main window has loaded.
    QElapsedTimer clock;
    clock.start();
    while (flag(RegistryPaths::opened()) != QLatin1String("1") && clock.elapsed() < 30000)
        QTest::qWait(50);
    return flag(RegistryPaths::opened()) == QLatin1String("1") ? m_instance.get() : nullptr;
}

void TestE2eProgram::startHiddenAndPressTheTrayIcon()
{
    QVERIFY(startInstance({QStringLiteral("300")}));
    const qint64 pid = m_instance->processId();
    QTRY_VERIFY_WITH_TIMEOUT(!X11Desktop::trayIconCentre(pid).isNull(), 10000);
    const QPoint icon = X11Desktop::trayIconCentre(pid);
    QTRY_VERIFY_WITH_TIMEOUT(!X11Desktop::mainWindowMapped(pid), 10000);
    QVERIFY(X11Desktop::click(icon, 1));
}

void TestE2eProgram::copiedTextIsReadOnceAndThenCarriesOneSpace()
{
    QVERIFY(startInstance());
    const qint64 before = m_sound->samples();
    QVERIFY(X11Desktop::copy(QStringLiteral("Hallo Welt")));
    // Read, then marked. Three processes answer each other on the way (the
    // copy's owner, the program, the reader), each of which a loaded
    // machine may hold back for seconds; Qt alone gives an owner 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QStringLiteral("Hallo Welt "), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(heardSince(before), 15000);
    // Once: the marked text is not read and marked again.
    QTest::qWait(500);
    QCOMPARE(X11Desktop::pasteElsewhere(), QStringLiteral("Hallo Welt "));

    // The same text copied again comes without the mark, and is read again.
    // An empty copy first, which is not read: xclip's first process ends
    // before its claim reaches the X server, and until then the clipboard
    // would still show the old mark.
    QVERIFY(X11Desktop::copy(QString()));
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QString(), 30000);
    QVERIFY(X11Desktop::copy(QStringLiteral("Hallo Welt")));
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QStringLiteral("Hallo Welt "), 30000);
    QCOMPARE(flag(RegistryPaths::web()), QStringLiteral("0"));
}

// Ctrl+F8 in the second sentence of a copied text: what is heard next is
// the first sentence again, as it sounded at the reading's start.
void TestE2eProgram::sentenceBackDuringAClipboardReading()
{
    QVERIFY(startInstance());
    const int rate = MonitorRecorder::Rate;
    const qint64 before = m_sound->samples();
    QVERIFY(X11Desktop::copy(QStringLiteral("Der erste Satz ist eine kurze Begrüßung für alle. Der zweite Satz erzählt "
                                            "dann von einem langen Weg durch den dunklen Wald am Fluss und von der "
                                            "alten Mühle, die seit vielen Jahren still am Ufer steht.")));
    QTRY_VERIFY_WITH_TIMEOUT(heardSince(before), 15000);
    qint64 onset = before;
    while (m_sound->peak(onset, onset + 1) <= 300)
        ++onset;
    // The first sentence's pause, then the second sentence is heard.
    qint64 pause = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const qint64 now = m_sound->samples();
            for (qint64 at = onset + rate / 2; pause < 0 && at + rate / 5 < now; at += rate / 50)
                if (m_sound->peak(at, at + rate / 5) <= 300)
                    pause = at;
            return pause > 0 && heardSince(pause + rate / 5) && m_sound->samples() > pause + rate;
        }(),
        15000);
    const SoundMatch::Bands first = SoundMatch::bands(m_sound->range(onset, onset + rate), rate);
    const qint64 pressed = m_sound->samples();
    QVERIFY(X11Desktop::key(QStringLiteral("ctrl+F8")));
    // The first sentence's first second is heard again after the key, as
    // the same sound; the second sentence, which goes on without the key,
    // shares only a word or two with it. However late a loaded machine
    // lets the key through, its start lies inside these six seconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_sound->samples() > pressed + 6 * rate, 20000);
    const auto fit = SoundMatch::bestFit(SoundMatch::bands(m_sound->range(pressed, pressed + 6 * rate), rate), first);
    const QString figures = QStringLiteral("fit %1 at %2 ms after the key").arg(fit.second, 0, 'f', 2).arg(fit.first * 10);
    QVERIFY2(fit.second > 0.7, qPrintable(figures));
}

void TestE2eProgram::requestWhileRunningWithAutomaticReadingOff()
{
    mdlRegistry::WriteRegString(RegistryPaths::setting(QStringLiteral("AutoReadClipboard")), QStringLiteral("0"));
    QVERIFY(startInstance());
    QVERIFY(X11Desktop::copy(QStringLiteral("Guten Morgen")));
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QStringLiteral("Guten Morgen"), 30000);
    qint64 before = m_sound->samples();
    QTest::qWait(700);
    QCOMPARE(X11Desktop::pasteElsewhere(), QStringLiteral("Guten Morgen"));
    QVERIFY(!heardSince(before));

    before = m_sound->samples();
    QProcess messenger;
    messenger.start(QStringLiteral(VORLESA_BINARY), {QStringLiteral("300")});
    QVERIFY(messenger.waitForFinished(10000));
    QCOMPARE(messenger.exitCode(), 0);
    // Read, then the clipboard is emptied and the request served.
    QTRY_VERIFY_WITH_TIMEOUT(heardSince(before), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QString(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(flag(RegistryPaths::web()), QStringLiteral("0"), 10000);
    QCOMPARE(m_instance->state(), QProcess::Running);
}

void TestE2eProgram::startWith300HidesInTheTrayAndServesTheRequest()
{
    QVERIFY(X11Desktop::copy(QStringLiteral("Hallo")));
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QStringLiteral("Hallo"), 30000);
    const qint64 before = m_sound->samples();
    QVERIFY(startInstance({QStringLiteral("300")}));
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QString(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(heardSince(before), 15000);
    // The flag's reset follows the emptying and waits for the disk.
    QTRY_COMPARE_WITH_TIMEOUT(flag(RegistryPaths::web()), QStringLiteral("0"), 10000);
    const qint64 pid = m_instance->processId();
    // The icon's embedding in the tray host may trail the load under load.
    QTRY_VERIFY_WITH_TIMEOUT(!X11Desktop::trayIconCentre(pid).isNull(), 10000);
    QVERIFY(!X11Desktop::mainWindowMapped(pid));
}

// Fifty "vorlesa 300" started at once: each ends with its request left,
// the instance reads the clipboard and serves the request, and the store
// keeps every other value and stays readable.
void TestE2eProgram::fiftyRequestsAtOnceAreServedAndTheStoreStaysWhole()
{
    const QString speed = RegistryPaths::setting(QStringLiteral("Speed"));
    const QString autoRead = RegistryPaths::setting(QStringLiteral("AutoReadClipboard"));
    mdlRegistry::WriteRegString(speed, QStringLiteral("3"));
    mdlRegistry::WriteRegString(autoRead, QStringLiteral("0"));
    QVERIFY(startInstance());
    QVERIFY(X11Desktop::copy(QStringLiteral("Fünfzig auf einmal")));
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QStringLiteral("Fünfzig auf einmal"), 30000);
    const qint64 before = m_sound->samples();

    std::vector<std::unique_ptr<QProcess>> messengers;
    for (int i = 0; i < 50; ++i) {
        messengers.push_back(std::make_unique<QProcess>());
        messengers.back()->setProcessChannelMode(QProcess::ForwardedChannels);
        messengers.back()->start(QStringLiteral(VORLESA_BINARY), {QStringLiteral("300")});
    }
    for (const auto &messenger : messengers) {
        QVERIFY(messenger->waitForFinished(30000));
        QCOMPARE(messenger->exitStatus(), QProcess::NormalExit);
        QCOMPARE(messenger->exitCode(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(heardSince(before), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(X11Desktop::pasteElsewhere(), QString(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(flag(RegistryPaths::web()), QStringLiteral("0"), 10000);
    QCOMPARE(m_instance->state(), QProcess::Running);

    QSettings store(mdlRegistry::storeFilePath(), QSettings::IniFormat);
    QCOMPARE(store.status(), QSettings::NoError);
    QCOMPARE(mdlRegistry::ReadRegValue(speed, {}), QStringLiteral("3"));
    QCOMPARE(mdlRegistry::ReadRegValue(autoRead, {}), QStringLiteral("0"));
    QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("1"));
    const QDir folder = QFileInfo(mdlRegistry::storeFilePath()).absoluteDir();
    QCOMPARE(folder.entryList({QStringLiteral("registry.ini.damaged-*")}, QDir::Files), QStringList());
}

// Under the tray host: a left press brings the main window back with the
// menu; "Beenden", chosen with the keyboard as the last entry, ends the
// process as "&Beenden" does.
void TestE2eProgram::trayExitEndsTheProgram()
{
    startHiddenAndPressTheTrayIcon();
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = m_instance->processId();
    QTRY_VERIFY_WITH_TIMEOUT(X11Desktop::mainWindowMapped(pid), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(X11Desktop::shows(pid, X11Desktop::WindowKind::Menu), 10000);
    QTest::qWait(200);
    QVERIFY(X11Desktop::key(QStringLiteral("Up")));
    QVERIFY(X11Desktop::key(QStringLiteral("Return")));
    QVERIFY(m_instance->waitForFinished(10000));
    QCOMPARE(m_instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_instance->exitCode(), 0);
    QCOMPARE(flag(RegistryPaths::opened()), QStringLiteral("0"));
    // The document window went through its closing: its settings are stored.
    QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::setting(QStringLiteral("AutoReadClipboard")), QStringLiteral("?")),
             QStringLiteral("1"));
}

// With a window manager the hidden start is a window iconified by the
// program itself: the left press must still bring it back, and it must stay
// when the menu is dismissed.
void TestE2eProgram::leftPressUnderAWindowManagerBringsTheHiddenWindowBack()
{
    QProcess windowManager;
    windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager.waitForStarted(5000))
        QSKIP("openbox is not installed");
    const auto stopWindowManager = qScopeGuard([&windowManager] {
        windowManager.terminate();
        windowManager.waitForFinished(5000);
    });
    QTest::qWait(500);

    startHiddenAndPressTheTrayIcon();
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = m_instance->processId();
    QTRY_VERIFY_WITH_TIMEOUT(X11Desktop::shows(pid, X11Desktop::WindowKind::Menu), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(X11Desktop::mainWindowMapped(pid), 10000);
    QVERIFY(X11Desktop::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!X11Desktop::shows(pid, X11Desktop::WindowKind::Menu), 10000);
    // The window manager's answer to the map comes after it: the window
    // must not be iconified and hidden again.
    QTest::qWait(500);
    QVERIFY(X11Desktop::mainWindowMapped(pid));
}

QTEST_GUILESS_MAIN(TestE2eProgram)
#include "tst_e2e_program.moc"
