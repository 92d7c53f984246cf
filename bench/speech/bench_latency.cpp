// Time to the first sound, as heard on the test sink's monitor, in the
// shipped program on a document opened as a user opens one (Strg+O, the
// path typed into the file dialog): a text of 1 KB and one of 10 MB, both
// paragraphs of a few sentences. From the key "s" of the open Kontrolle
// menu (its Sprechen is the Lesen button's command), sent through XTEST on
// a connection of this program's own, to the first non-silent sample; the
// caret at the start of the text, then in its middle (found with Strg+F).
// Against the espeak-ng command-line tool speaking the same 1 KB, counted
// from the start of its process. Interleaved rounds, each round's ratios;
// each round also times one reading with the key sent by a new xdotool
// process, as this benchmark did before, to show what that adds.
// Targets: program / espeak-ng at most 1.5; 10 MB / 1 KB at most 1.2, at
// the start and in the middle (medians of the rounds' own ratios).
#include "LongDocument.h"
#include "Median.h"
#include "ProgramSession.h"
#include "SinkMonitor.h"
#include "X11KeyClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

using Clock = SinkMonitor::Clock;
const int Rounds = qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") > 0
    ? qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") : 7;
constexpr xcb_keysym_t KeyS = 0x73;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Waits for the first sound since arm(); -1 when none came.
double waitForSound(SinkMonitor &monitor, Clock::time_point start, int timeoutMs = 10000)
{
    Clock::time_point at;
    while (!monitor.heard(&at)) {
        if (Clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return -1;
        QThread::usleep(500);
    }
    return ms(at - start);
}

void waitForQuiet(SinkMonitor &monitor)
{
    const Clock::time_point start = Clock::now();
    while (!monitor.quietFor(400) && Clock::now() - start < std::chrono::seconds(5))
        QThread::msleep(20);
}

double espeak(SinkMonitor &monitor, const QString &textFile)
{
    QProcess tool;
    monitor.arm();
    const Clock::time_point start = Clock::now();
    tool.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-f"), textFile});
    const double t = waitForSound(monitor, start);
    tool.kill();
    tool.waitForFinished();
    waitForQuiet(monitor);
    return t;
}

// The sound server's own part: from writing a loud buffer into a playback
// stream that is already open (pacat, 5 ms latency asked for) to its sound
// on the monitor.
double soundPath(SinkMonitor &monitor)
{
    QProcess pacat;
    pacat.start(QStringLiteral("pacat"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                          QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"),
                                          QStringLiteral("--latency-msec=5")});
    if (!pacat.waitForStarted())
        return -1;
    QThread::msleep(600);
    QByteArray loud(2 * 2205, '\0');
    for (int i = 0; i < 2205; ++i) {
        const qint16 v = (i / 25) % 2 ? 12000 : -12000;
        loud[2 * i] = char(v & 0xff);
        loud[2 * i + 1] = char((v >> 8) & 0xff);
    }
    monitor.arm();
    const Clock::time_point start = Clock::now();
    pacat.write(loud);
    pacat.waitForBytesWritten();
    const double t = waitForSound(monitor, start, 3000);
    pacat.closeWriteChannel();
    pacat.waitForFinished(3000);
    pacat.kill();
    pacat.waitForFinished();
    waitForQuiet(monitor);
    return t;
}

// Kontrolle > Sprechen, timed from the "s"; then Stop (Strg+F6, the
// global hot key) and silence.
double read(ProgramSession &program, SinkMonitor &monitor, X11KeyClient &keys, bool byXdotool = false)
{
    program.waitForIdle();
    program.activate();
    program.key(QStringLiteral("alt+k"));
    QThread::msleep(400);
    monitor.arm();
    const Clock::time_point start = Clock::now();
    if (byXdotool)
        program.key(QStringLiteral("s"));
    else
        keys.tap(KeyS);
    const double t = waitForSound(monitor, start);
    program.key(QStringLiteral("ctrl+F6"));
    waitForQuiet(monitor);
    QThread::msleep(300);
    return t;
}

// The caret after the heading halfway through the text.
void caretToMiddle(ProgramSession &program)
{
    program.activate();
    program.key(QStringLiteral("ctrl+Home"));
    program.key(QStringLiteral("ctrl+f"));
    QThread::msleep(700);
    ProgramSession::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                             QString::fromLatin1(LongDocument::middleHeading())});
    program.key(QStringLiteral("Return"));
    program.waitForIdle();
    program.key(QStringLiteral("Escape"));
    QThread::msleep(300);
    program.activate();
    // From the found heading to the start of the paragraph after it.
    program.key(QStringLiteral("Right"));
    program.key(QStringLiteral("Down"));
    program.key(QStringLiteral("Home"));
}

struct Readings
{
    double start = -1, middle = -1, byXdotool = -1;
};

bool session(const QString &path, SinkMonitor &monitor, X11KeyClient &keys, bool alsoXdotool, Readings *r)
{
    ProgramSession program;
    if (!program.start(QStringLiteral(LATENCY_APP)) || !program.openWithDialog(path))
        return false;
    program.waitForIdle();
    program.activate();
    program.key(QStringLiteral("ctrl+Home"));
    r->start = read(program, monitor, keys);
    if (alsoXdotool) {
        program.key(QStringLiteral("ctrl+Home"));
        r->byXdotool = read(program, monitor, keys, true);
    }
    caretToMiddle(program);
    if (program.visibleWindows().size() != 1)
        return false;   // the find dialog still open
    r->middle = read(program, monitor, keys);
    return r->start > 0 && r->middle > 0 && (!alsoXdotool || r->byXdotool > 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    const QString sink = qEnvironmentVariable("VORLESA_TEST_SINK");
    SinkMonitor monitor;
    if (sink.isEmpty() || !monitor.start(sink)) {
        std::printf("no test sink to record\n");
        return 1;
    }
    X11KeyClient keys;
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("Brief.txt")), large = dir.filePath(QStringLiteral("Buch.txt"));
    if (!LongDocument::write(small, 3, 1024, true) || !LongDocument::write(large, 24000, 0, true)) {
        std::printf("cannot write the documents\n");
        return 2;
    }
    std::printf("Documents: %lld bytes, %lld bytes\n", QFile(small).size(), QFile(large).size());
    espeak(monitor, small);   // the tool's files into the disk cache

    std::printf("Key to the first sound on the sink's monitor, %d rounds\n", Rounds);
    std::vector<double> server, tool, one, oneMiddle, ten, tenMiddle, viaXdotool, ratios, startRatios, middleRatios;
    for (int round = 0; round < Rounds; ++round) {
        const double e = espeak(monitor, small);
        server.push_back(soundPath(monitor));
        Readings s, l;
        // Each round starts with the other size.
        const bool smallFirst = round % 2 == 0;
        bool ok = smallFirst ? session(small, monitor, keys, true, &s) && session(large, monitor, keys, false, &l)
                             : session(large, monitor, keys, false, &l) && session(small, monitor, keys, true, &s);
        if (!ok || e <= 0) {
            std::printf("  round %d: no sound (espeak-ng %.1f; 1 KB %.1f / %.1f; 10 MB %.1f / %.1f ms)\n", round + 1, e,
                        s.start, s.middle, l.start, l.middle);
            return 1;
        }
        tool.push_back(e);
        one.push_back(s.start);
        oneMiddle.push_back(s.middle);
        ten.push_back(l.start);
        tenMiddle.push_back(l.middle);
        viaXdotool.push_back(s.byXdotool);
        ratios.push_back(s.start / e);
        startRatios.push_back(l.start / s.start);
        middleRatios.push_back(l.middle / s.middle);
        std::printf("  round %d: sound server alone %.1f ms, espeak-ng %.1f ms; 1 KB %.1f ms, middle %.1f ms (key by xdotool %.1f ms); "
                    "10 MB %.1f ms, middle %.1f ms: 10 MB / 1 KB %.2f, middle %.2f\n",
                    round + 1, server.back(), e, s.start, s.middle, s.byXdotool, l.start, l.middle, l.start / s.start,
                    l.middle / s.middle);
        std::fflush(stdout);
    }
    const double ratio = median(ratios), startRatio = median(startRatios), middleRatio = median(middleRatios);
    const bool ok = ratio <= 1.5 && startRatio <= 1.2 && middleRatio <= 1.2;
    std::printf("RESULT sound server alone %.1f ms, espeak-ng %.1f ms; program 1 KB %.1f ms (middle %.1f), 10 MB %.1f ms (middle %.1f) (medians); "
                "the same key sent by a new xdotool process %.1f ms; program / espeak-ng %.2f (target <= 1.5), "
                "10 MB / 1 KB %.2f at the start, %.2f in the middle (target <= 1.2): %s\n",
                median(server), median(tool), median(one), median(oneMiddle), median(ten), median(tenMiddle), median(viaXdotool), ratio,
                startRatio, middleRatio, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
