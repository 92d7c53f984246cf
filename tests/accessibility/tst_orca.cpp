#include "AtSpiTree.h"
#include "PrivateSessionBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// The program as a blind user meets it: the real screen reader Orca runs on
// the test's private desktop, speaks through its own speech-dispatcher into
// the null sink and writes what it says to a debug log in the test's
// folder. Keys come as from the keyboard (xdotool, through XTEST); the
// cases assert on what Orca says.
class TestOrca : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void openingADocumentSaysItsNameAndText();
    void aReadingIsNotSpokenOverByOrca();
    void theVoiceListSaysItsVoice();
    void aSaveQuestionNamesTheButtonEnterPresses();
    void aWebPageCanBeRead();

public slots:
    void stateChanged(const QDBusMessage &signal) { m_states.changed(signal); }

private:
    // What Orca has said since the log had the given size, one utterance each.
    QStringList heardSince(qint64 mark) const;
    qint64 mark() const { return m_log.size(); }
    void readLog();
    // Waits until an utterance since mark matches; the last one that does.
    QString waitToHear(qint64 since, const QRegularExpression &pattern, int timeoutMs = 15000) const;
    bool logHas(qint64 since, const QString &text) const;
    // Waits until Orca has logged nothing for a while: the events of a
    // window that came up are all handled, none arrives late to close a
    // menu opened next.
    void waitForOrcaToSettle() const;
    static void keys(const QStringList &names);
    // The program's objects on the accessibility bus, as Orca finds them.
    static AtSpiTree::Node program();
    // The name of the focused push button in the program's message box.
    static QString focusedButtonOfMessageBox();
    static void type(const QString &text);

    QTemporaryDir m_files;
    QString m_logPath;
    // Orca writes its log through a terminal of the test's: a file it
    // writes in blocks of kilobytes, a terminal line by line, so the log
    // holds what Orca has said the moment it says it.
    int m_terminal = -1;
    int m_terminalSide = -1;
    std::unique_ptr<QSocketNotifier> m_logReady;
    QByteArray m_log;
    QFile m_logCopy;
    QString m_document;
    std::unique_ptr<QProcess> m_orca;
    std::unique_ptr<QProcess> m_program;
    AtSpiTree::StateCache m_states;
};

namespace {

// A text long enough for ten seconds of reading, with words of its own.
QString longText()
{
    QStringList lines{QStringLiteral("Überschrift des Kapitels")};
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("Im Garten wachsen Tulpen, Narzissen und Lavendel, und der Gärtner gießt sie "
                                "jeden Morgen mit frischem Regenwasser.");
    return lines.join(QLatin1Char('\n'));
}

void stop(std::unique_ptr<QProcess> &process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace

void TestOrca::initTestCase()
{
    for (const char *tool : {"orca", "speech-dispatcher", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps installs it)")
                                 .arg(QString::fromLatin1(tool))));
    QVERIFY(m_files.isValid());
    m_document = m_files.filePath(QStringLiteral("garten.txt"));
    QFile file(m_document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(longText().toUtf8());
    file.close();

    // The log stays in the test's folder for a look after a failure.
    m_logPath = QDir::current().absoluteFilePath(QStringLiteral("orca-debug.log"));
    m_logCopy.setFileName(m_logPath);
    QVERIFY(m_logCopy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    m_terminal = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(m_terminal >= 0 && grantpt(m_terminal) == 0 && unlockpt(m_terminal) == 0);
    const QString terminalPath = QString::fromLocal8Bit(ptsname(m_terminal));
    // Raw: the lines arrive as written. Held open here, so that the terminal
    // stays readable whatever Orca does with its end.
    m_terminalSide = ::open(ptsname(m_terminal), O_RDWR | O_NOCTTY);
    QVERIFY(m_terminalSide >= 0);
    termios raw{};
    QVERIFY(tcgetattr(m_terminalSide, &raw) == 0);
    cfmakeraw(&raw);
    QVERIFY(tcsetattr(m_terminalSide, TCSANOW, &raw) == 0);
    m_logReady = std::make_unique<QSocketNotifier>(m_terminal, QSocketNotifier::Read);
    connect(m_logReady.get(), &QSocketNotifier::activated, this, &TestOrca::readLog);

    m_orca = std::make_unique<QProcess>();
    m_orca->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_orca->setStandardOutputFile(QProcess::nullDevice());
    m_orca->start(QStringLiteral("orca"), {QStringLiteral("--debug-file=") + terminalPath});
    QVERIFY(m_orca->waitForStarted());
    // Orca starts slowly on a busy machine. It runs once per user on the
    // whole machine: with another one running (another desktop's, or this
    // test's started twice) it ends at once.
    QElapsedTimer starting;
    starting.start();
    static const QRegularExpression on(QStringLiteral("^Screen reader on"));
    while (heardSince(0).filter(on).isEmpty() && m_orca->state() != QProcess::NotRunning && starting.elapsed() < 60000)
        QTest::qWait(100);
    if (m_orca->state() == QProcess::NotRunning)
        QFAIL("Orca ended as it started: another Orca runs for this user, and Orca runs once per user");
    QVERIFY(!waitToHear(0, on, 1000).isEmpty());

    const qint64 before = mark();
    m_program = std::make_unique<QProcess>();
    m_program->setProcessChannelMode(QProcess::ForwardedChannels);
    // The file dialog opens in the program's folder, which holds the
    // document alone: a folder of many files floods Orca with their names.
    m_program->setWorkingDirectory(m_files.path());
    m_program->start(QStringLiteral(VORLESA_BINARY), QStringList());
    QVERIFY(m_program->waitForStarted());
    // The window comes up with the text box focused.
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("^Text text")), 60000).isEmpty());
}

void TestOrca::cleanupTestCase()
{
    // Orca first: it says goodbye to the program's objects otherwise.
    stop(m_orca);
    stop(m_program);
    readLog();
    m_logReady.reset();
    if (m_terminalSide >= 0)
        ::close(m_terminalSide);
    if (m_terminal >= 0)
        ::close(m_terminal);
}

void TestOrca::readLog()
{
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(m_terminal, buffer, sizeof buffer)) > 0) {
        m_log.append(buffer, got);
        m_logCopy.write(buffer, got);
    }
    m_logCopy.flush();
}

QStringList TestOrca::heardSince(qint64 since) const
{
    // Orca logs an utterance with its voice, or with a list of voices.
    static const QRegularExpression said(QStringLiteral("SPEECH OUTPUT: '(.*)' ?\\[?\\{'"));
    QStringList heard;
    for (const QByteArray &line : m_log.mid(since).split('\n')) {
        const QRegularExpressionMatch m = said.match(QString::fromUtf8(line));
        if (m.hasMatch())
            heard << m.captured(1).trimmed();
    }
    return heard;
}

bool TestOrca::logHas(qint64 since, const QString &text) const
{
    return QString::fromUtf8(m_log.mid(since)).contains(text);
}

QString TestOrca::waitToHear(qint64 since, const QRegularExpression &pattern, int timeoutMs) const
{
    QElapsedTimer waited;
    waited.start();
    do {
        const QStringList heard = heardSince(since);
        for (auto it = heard.crbegin(); it != heard.crend(); ++it)
            if (pattern.match(*it).hasMatch())
                return *it;
        QTest::qWait(100);
    } while (waited.elapsed() < timeoutMs);
    qWarning().noquote() << "waited for" << pattern.pattern() << "and heard:\n" << heardSince(since).join(u'\n');
    return {};
}

void TestOrca::waitForOrcaToSettle() const
{
    QElapsedTimer waited;
    waited.start();
    qint64 size = m_log.size();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1500 && waited.elapsed() < 20000) {
        QTest::qWait(100);
        if (m_log.size() != size) {
            size = m_log.size();
            quiet.restart();
        }
    }
}

void TestOrca::keys(const QStringList &names)
{
    for (const QString &name : names) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
        // A person does not type faster than Orca follows.
        QTest::qWait(400);
    }
}

void TestOrca::type(const QString &text)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("80"), text});
    QTest::qWait(300);
}

AtSpiTree::Node TestOrca::program()
{
    return AtSpiTree::application(QStringLiteral("Vorlesa"));
}

QString TestOrca::focusedButtonOfMessageBox()
{
    QString focused;
    for (const AtSpiTree::Node &window : AtSpiTree::children(program())) {
        // Qt names the role "alert message".
        if (!AtSpiTree::roleName(window).startsWith(QLatin1String("alert")))
            continue;
        AtSpiTree::walk(window, [&](const AtSpiTree::Node &node, int) {
            if (AtSpiTree::roleName(node) == QLatin1String("push button") && AtSpiTree::isFocused(node))
                focused = AtSpiTree::name(node);
            return true;
        });
    }
    return focused;
}

// Ctrl+O with a typed path: the new window's text box gets the focus, so
// Orca says the document's name and its first line.
void TestOrca::openingADocumentSaysItsNameAndText()
{
    keys({QStringLiteral("ctrl+o")});
    QVERIFY(!waitToHear(0, QRegularExpression(QStringLiteral("Öffnen"))).isEmpty());
    type(QFileInfo(m_document).fileName());
    const qint64 before = mark();
    keys({QStringLiteral("Return")});
    QVERIFY(!waitToHear(before, QRegularExpression(QRegularExpression::escape(m_document))).isEmpty());
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("^Überschrift des Kapitels"))).isEmpty());
}

// While a document is read, Orca does not speak the highlighted words over
// the reading's voice; once Ctrl+F6 has stopped it, Orca hears where the
// highlight stopped.
void TestOrca::aReadingIsNotSpokenOverByOrca()
{
    keys({QStringLiteral("ctrl+Home"), QStringLiteral("alt+k"), QStringLiteral("s")});
    // What the closing menu gives back (the text box with the rest of the
    // text selected for the reading) is said by then.
    QTest::qWait(1500);
    const qint64 reading = mark();
    QTest::qWait(10000);
    const QStringList heard = heardSince(reading);
    const qint64 stopped = mark();
    keys({QStringLiteral("ctrl+F6")});
    static const QRegularExpression words(QStringLiteral("selected|Überschrift|Kapitel|Garten|Tulpen|Narzissen|"
                                                         "Lavendel|Gärtner|gießt|Morgen|Regenwasser"));
    QStringList spokenOver;
    for (const QString &utterance : heard)
        if (words.match(utterance).hasMatch())
            spokenOver << utterance;
    QVERIFY2(spokenOver.isEmpty(), qPrintable(spokenOver.join(u'\n')));
    // The one selection change at the end: a word the reading had reached.
    const QString last = waitToHear(stopped, QRegularExpression(QStringLiteral("selected$")), 5000);
    QVERIFY(!last.isEmpty());
}

// The voice list says its voice when it gets the focus, and the new one
// after Down.
void TestOrca::theVoiceListSaysItsVoice()
{
    keys({QStringLiteral("ctrl+Home"), QStringLiteral("ctrl+Tab")});
    static const QRegularExpression voiceList(QStringLiteral("^Sprecher: .+ combo box"));
    QString focused;
    for (int tab = 0; tab < 4 && focused.isEmpty(); ++tab) {
        const qint64 before = mark();
        keys({QStringLiteral("Tab")});
        focused = waitToHear(before, QRegularExpression(QStringLiteral("push button|combo box")), 5000);
        if (!voiceList.match(focused).hasMatch())
            focused.clear();
    }
    QVERIFY(!focused.isEmpty());
    const qint64 before = mark();
    keys({QStringLiteral("Down")});
    const QString chosen = waitToHear(before, voiceList);
    QVERIFY(!chosen.isEmpty());
    QVERIFY2(chosen.section(QStringLiteral(" combo box"), 0, 0) != focused.section(QStringLiteral(" combo box"), 0, 0),
             qPrintable(chosen));
    keys({QStringLiteral("Up")});
}

// Closing a changed document asks whether to save it. Each Tab moves the
// focus on, and Orca names the button that has it (as the accessibility
// bus tells), the one Enter presses: on "Abbrechen" Enter keeps the window
// and the question goes.
void TestOrca::aSaveQuestionNamesTheButtonEnterPresses()
{
    qint64 before = mark();
    keys({QStringLiteral("ctrl+n")});
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("^Document \\d+$"))).isEmpty());
    type(QStringLiteral("x"));
    waitForOrcaToSettle();
    before = mark();
    keys({QStringLiteral("alt+d")});
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("^Neu"))).isEmpty());
    before = mark();
    keys({QStringLiteral("End"), QStringLiteral("Up"), QStringLiteral("Return")});
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("Do you wish to save"))).isEmpty());
    static const QRegularExpression button(QStringLiteral("^(Ja|Nein|Abbrechen) push button"));
    QString named;
    for (int tab = 0; tab < 3 && !named.startsWith(QLatin1String("Abbrechen")); ++tab) {
        before = mark();
        keys({QStringLiteral("Tab")});
        named = waitToHear(before, button, 5000);
        QVERIFY(!named.isEmpty());
        QCOMPARE(named.section(QStringLiteral(" push button"), 0, 0), focusedButtonOfMessageBox());
    }
    QVERIFY2(named.startsWith(QLatin1String("Abbrechen")), qPrintable(named));
    before = mark();
    keys({QStringLiteral("Return")});
    // Abbrechen: the window stays, its text box has the focus again.
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("^Text text"))).isEmpty());
    const QStringList after = heardSince(before);
    for (const QString &utterance : after)
        QVERIFY2(!utterance.contains(QLatin1String("Speichern")), qPrintable(after.join(u'\n')));
}

// A page opened with Ctrl+O has the focus, and its heading and link are in
// the accessibility tree; Tab into the page names the link the focus is on.
// The window is not the program's first, and a screen reader had looked at
// it before, while it showed its text and its web view was hidden: the page
// is visible and showing to that reader all the same, and Orca's flat
// review reads it.
void TestOrca::aWebPageCanBeRead()
{
    QFile page(m_files.filePath(QStringLiteral("garten.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><meta charset=\"utf-8\"><title>Gartenseite</title></head><body>"
               "<h1>Gartenkalender</h1><p>Im M\xc3\xa4" "rz bl\xc3\xbc" "hen die Krokusse. "
               "<a href=\"weiter.html\">N\xc3\xa4" "chste Seite</a></p></body></html>");
    page.close();
    const AtSpiTree::Node app = program();
    QVERIFY(!app.isNull());
    QVERIFY(AtSpiTree::bus().connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                     QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage))));
    // The first look, web view hidden.
    AtSpiTree::walk(app, [&](const AtSpiTree::Node &node, int) {
        m_states.look(node);
        return AtSpiTree::roleName(node) != QLatin1String("menu bar");
    });
    qint64 before = mark();
    keys({QStringLiteral("ctrl+o")});
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("Öffnen"))).isEmpty());
    type(QFileInfo(page).fileName());
    before = mark();
    keys({QStringLiteral("Return")});
    // The page has the focus, as a new document's text would.
    QVERIFY(!waitToHear(before, QRegularExpression(QStringLiteral("^Gartenseite document web"))).isEmpty());

    // The tree on the accessibility bus: the page with its heading and link
    // (by Qt's names of the roles: Orca says "document web").
    QStringList seen;
    QElapsedTimer waited;
    waited.start();
    const QStringList wanted{QStringLiteral("web document Gartenseite"), QStringLiteral("heading Gartenkalender"),
                             QStringLiteral("link Nächste Seite")};
    const auto hasAll = [&] {
        for (const QString &item : wanted)
            if (!seen.contains(item))
                return false;
        return true;
    };
    while (!hasAll() && waited.elapsed() < 30000) {
        seen.clear();
        AtSpiTree::walk(app, [&](const AtSpiTree::Node &node, int) {
            const QString role = AtSpiTree::roleName(node);
            if (role == QLatin1String("menu bar"))
                return false;
            seen << role + QLatin1Char(' ') + AtSpiTree::name(node);
            return true;
        });
        if (!hasAll())
            QTest::qWait(500);
    }
    QVERIFY2(hasAll(), qPrintable(seen.join(u'\n')));

    // To the reader that looked before, the page's heading and the address
    // box of its window, and every object above them, are visible and
    // showing (Orca passes over any other).
    QStringList hidden;
    // The objects from root down to the one last found.
    QList<AtSpiTree::Node> chain;
    const auto shownToReader = [&](const AtSpiTree::Node &root, const QString &wantedRole, const QString &wantedName) {
        QList<AtSpiTree::Node> above;
        bool found = false;
        bool shown = true;
        AtSpiTree::walk(root, [&](const AtSpiTree::Node &node, int depth) {
            if (found)
                return false;
            above.resize(depth);
            above << node;
            const QString role = AtSpiTree::roleName(node);
            if (role == QLatin1String("menu bar"))
                return false;
            if (role != wantedRole || AtSpiTree::name(node) != wantedName)
                return true;
            found = true;
            chain = above;
            for (const AtSpiTree::Node &object : above) {
                const quint64 states = m_states.look(object);
                if ((states & (AtSpiTree::Visible | AtSpiTree::Showing)) == (AtSpiTree::Visible | AtSpiTree::Showing))
                    continue;
                shown = false;
                hidden << AtSpiTree::roleName(object) + QLatin1Char(' ') + AtSpiTree::name(object)
                              + QStringLiteral(": states %1").arg(states, 0, 16);
            }
            return false;
        });
        if (!found)
            hidden << wantedRole + QLatin1Char(' ') + wantedName + QStringLiteral(": not found");
        return found && shown;
    };
    const auto bothShown = [&] {
        hidden.clear();
        if (!shownToReader(app, QStringLiteral("heading"), QStringLiteral("Gartenkalender")))
            return false;
        // Below the page's document window (the innermost frame above
        // it): the other document windows never showed theirs.
        AtSpiTree::Node window;
        for (const AtSpiTree::Node &object : std::as_const(chain))
            if (AtSpiTree::roleName(object) == QLatin1String("frame"))
                window = object;
        return shownToReader(window, QStringLiteral("combo box"), QStringLiteral("Adresse"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(bothShown(), qPrintable(hidden.join(u'\n')), 10000);

    // Flat review, from the page that has the focus: its line is the heading.
    before = mark();
    keys({QStringLiteral("KP_Subtract"), QStringLiteral("KP_Up")});
    const QString reviewed = waitToHear(before, QRegularExpression(QStringLiteral("Gartenkalender")), 5000);
    keys({QStringLiteral("KP_Subtract")});
    QVERIFY2(!reviewed.isEmpty(), qPrintable(heardSince(before).join(u'\n')));

    // Tab into the page: Orca names the link the focus is on.
    before = mark();
    keys({QStringLiteral("Tab")});
    const QString named = waitToHear(before, QRegularExpression(QStringLiteral("Nächste Seite link")));
    QVERIFY(!named.isEmpty());
}

// Orca and the program need the session's bus and its accessibility bus.
int main(int argc, char **argv)
{
    if (!runOnPrivateSessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    TestOrca test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_orca.moc"
