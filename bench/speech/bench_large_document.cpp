// Reading a 100 MB document in the shipped program: opened with Strg+O and
// its path typed into the file dialog, then, several times, the caret to
// the start, Kontrolle > Sprechen (the Lesen button's command) until the
// first sound on the sink's monitor, and Stop (Strg+F6) until silence.
// Against the same readings of a 1 KB document in a session of its own;
// the sessions alternate. While the big document opens and is read, the
// window manager's ping tells how long the window did not answer.
// Targets: first sound on 100 MB at most 1.2 x that on 1 KB (medians), the
// window answering within 100 ms during the readings, every Stop leaving
// the program running, and the peak memory of the session at most 3 x the
// text's size above the program before the document was opened.
#include "LongDocument.h"
#include "Median.h"
#include "ProgramSession.h"
#include "SinkMonitor.h"
#include "WindowPing.h"
#include "X11KeyClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

using Clock = SinkMonitor::Clock;
constexpr int Sessions = 2;
constexpr int Readings = 3;
constexpr xcb_keysym_t KeyS = 0x73;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Session
{
    std::vector<double> firstSound;
    double openMs = -1;        // Return in the dialog to the program idle
    double openPingMs = -1;    // the longest unanswered ping meanwhile
    double readingPingMs = -1; // ... and during the readings
    double peakAboveMb = -1;
    bool survived = false;
};

bool run(const QString &path, SinkMonitor &monitor, X11KeyClient &keys, Session *s)
{
    ProgramSession program;
    if (!program.start(QStringLiteral(LATENCY_APP)))
        return false;
    WindowPing ping;
    const QString window = program.window();
    if (!ping.start(window.toUInt()))
        return false;
    const qint64 before = program.rssKiB();
    program.resetPeak();
    Clock::time_point returned;
    ping.reset();
    if (!program.openWithDialog(path, &returned))
        return false;
    s->openMs = ms(program.waitForIdle() - returned);
    s->openPingMs = ping.longestMs();
    ping.reset();
    for (int i = 0; i < Readings; ++i) {
        program.activate();
        program.key(QStringLiteral("ctrl+Home"));
        program.waitForIdle();
        program.key(QStringLiteral("alt+k"));
        QThread::msleep(400);
        monitor.arm();
        const Clock::time_point start = Clock::now();
        keys.tap(KeyS);
        Clock::time_point at;
        while (!monitor.heard(&at) && Clock::now() - start < std::chrono::seconds(20))
            QThread::usleep(500);
        s->firstSound.push_back(monitor.heard(&at) ? ms(at - start) : -1);
        QThread::msleep(1500);   // a second and a half of the reading
        program.key(QStringLiteral("ctrl+F6"));
        const Clock::time_point stopped = Clock::now();
        while (!monitor.quietFor(400) && Clock::now() - stopped < std::chrono::seconds(5))
            QThread::msleep(20);
        QThread::msleep(300);
        if (program.rssKiB() < 0)
            return false;   // ended
    }
    s->readingPingMs = ping.longestMs();
    s->peakAboveMb = (program.peakKiB() - before) / 1024.0;
    s->survived = program.rssKiB() > 0;
    ping.stop();
    return s->survived && *std::min_element(s->firstSound.begin(), s->firstSound.end()) > 0;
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
    const QString small = dir.filePath(QStringLiteral("Brief.txt")), large = dir.filePath(QStringLiteral("Roman.txt"));
    if (!LongDocument::write(small, 3, 1024) || !LongDocument::write(large, 240000)) {
        std::printf("cannot write the documents\n");
        return 2;
    }
    const double textMb = QFile(large).size() / 1048576.0;
    std::printf("Documents: %lld bytes and %.1f MB (240,000 paragraphs)\n", QFile(small).size(), textMb);

    std::vector<double> smallSounds, largeSounds;
    double readingPing = 0, openPing = 0, peak = 0;
    bool survived = true;
    for (int round = 0; round < Sessions; ++round) {
        Session s, l;
        const bool ok = run(small, monitor, keys, &s) && run(large, monitor, keys, &l);
        if (!ok) {
            std::printf("  session %d: failed (1 KB %s, 100 MB %s: no sound, no window or the program ended)\n",
                        round + 1, s.survived ? "ran" : "failed", l.survived ? "ran" : "failed");
            return 1;
        }
        smallSounds.insert(smallSounds.end(), s.firstSound.begin(), s.firstSound.end());
        largeSounds.insert(largeSounds.end(), l.firstSound.begin(), l.firstSound.end());
        readingPing = std::max(readingPing, l.readingPingMs);
        openPing = std::max(openPing, l.openPingMs);
        peak = std::max(peak, l.peakAboveMb);
        survived = survived && l.survived;
        std::printf("  session %d: 1 KB first sound", round + 1);
        for (double t : s.firstSound)
            std::printf(" %.1f", t);
        std::printf(" ms; 100 MB opened in %.0f ms (longest unanswered ping %.0f ms), first sound", l.openMs,
                    l.openPingMs);
        for (double t : l.firstSound)
            std::printf(" %.1f", t);
        std::printf(" ms, longest ping while reading %.0f ms, peak %.0f MB above the program before\n",
                    l.readingPingMs, l.peakAboveMb);
        std::fflush(stdout);
    }
    const double ratio = median(largeSounds) / median(smallSounds);
    const bool ok = ratio <= 1.2 && readingPing <= 100 && survived && peak <= 3 * textMb;
    std::printf("RESULT first sound 1 KB %.1f ms, 100 MB %.1f ms (medians of %zu readings): ratio %.2f (target <= 1.2); "
                "longest unanswered ping while reading %.0f ms (target <= 100), while opening %.0f ms; "
                "peak %.0f MB above the program = %.2f x the text (target <= 3); every Stop survived: %s: %s\n",
                median(smallSounds), median(largeSounds), largeSounds.size(), ratio, readingPing, openPing, peak,
                peak / textMb, survived ? "yes" : "no", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
