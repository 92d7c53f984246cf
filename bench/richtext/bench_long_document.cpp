// A 100 MB document (240,000 paragraphs of three to seven sentences, a
// title line first) in the shipped program, opened with Strg+O and its
// path typed into the file dialog, then Strg+Ende, Strg+Pos1 and five
// pages down; against a bare Qt program that shows the same file in a
// QTextEdit (setPlainText of the decoded file), until Qt's layout, which
// lays the whole document out in steps on the interface thread, has
// reached its end. Rounds interleave the two; medians. The program's
// document counts as shown once its window's title names the file. The window
// manager's ping, sent every 20 ms, tells how long each window left it
// unanswered. Targets: the document shown (the program idle again) within
// 1.2 x the bare program's time to its first paint; the peak resident
// memory at most 1.2 x the bare program's; the program's window answering
// within 100 ms from the dialog's Return to the end.
#include "LongDocument.h"
#include "Median.h"
#include "ProcessMemory.h"
#include "ProgramSession.h"
#include "WindowPing.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

using Clock = ProgramSession::Clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures
{
    double shownMs = -1;   // the document on screen
    double laidMs = -1;    // the whole document laid out (bare program)
    double endMs = -1;     // Strg+Ende until idle (program)
    double longestPingMs = -1;
    double peakMb = -1;
};

bool bare(const QString &path, Figures *f)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral(BARE_PROGRAM), {path});
    if (!p.waitForStarted())
        return false;
    WindowPing ping;
    QString window;
    QByteArray out;
    const Clock::time_point start = Clock::now();
    while (!out.contains("PEAK") && Clock::now() - start < std::chrono::minutes(5)) {
        if (window.isEmpty()) {
            QString ids;
            ProgramSession::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(p.processId())},
                                    &ids);
            window = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
            if (!window.isEmpty())
                ping.start(window.toUInt());
        }
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
    }
    f->longestPingMs = ping.longestMs();
    ping.stop();
    p.waitForFinished(5000);
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.value(0) == "PAINTED")
            f->shownMs = w.value(1).toDouble();
        else if (w.value(0) == "LAID")
            f->laidMs = w.value(1).toDouble();
        else if (w.value(0) == "PEAK")
            f->peakMb = w.value(1).toDouble() / 1024.0;
    }
    return f->shownMs > 0 && f->laidMs > 0 && f->peakMb > 0;
}

bool program(const QString &path, Figures *f)
{
    ProgramSession session;
    if (!session.start(QStringLiteral(PROGRAM)))
        return false;
    WindowPing ping;
    if (!ping.start(session.window().toUInt()))
        return false;
    Clock::time_point returned;
    if (!session.openWithDialog(path, &returned))
        return false;
    // The ping from Return on: the dialog before it is the user's. The
    // window's title names the file once the document is in, just before
    // its first paint.
    f->shownMs = ms(session.waitForTitle(QFileInfo(path).fileName()) - returned);
    session.waitForIdle();
    const double opening = ping.longestMs();
    ping.reset();
    session.activate();
    const Clock::time_point end = Clock::now();
    session.key(QStringLiteral("ctrl+End"));
    f->endMs = ms(session.waitForIdle() - end);
    session.key(QStringLiteral("ctrl+Home"));
    session.waitForIdle();
    for (int i = 0; i < 5; ++i)
        session.key(QStringLiteral("Next"));
    session.waitForIdle();
    f->longestPingMs = std::max(opening, ping.longestMs());
    f->peakMb = ProcessMemory::field(QStringLiteral("/proc/%1/status").arg(session.pid()), "VmHWM") / 1024.0;
    ping.stop();
    return f->peakMb > 0 && session.rssKiB() > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Roman.txt"));
    if (!LongDocument::write(path, 240000)) {
        std::printf("cannot write the document\n");
        return 2;
    }
    std::printf("A document of %.1f MB, 240,000 paragraphs, %d rounds\n", QFile(path).size() / 1048576.0, rounds);
    std::vector<double> bareShown, bareLaid, barePeak, barePing, shown, end, peak, ratios;
    double longestPing = 0;
    for (int round = 0; round < rounds; ++round) {
        Figures b, v;
        const bool ok = round % 2 == 0 ? bare(path, &b) && program(path, &v) : program(path, &v) && bare(path, &b);
        if (!ok) {
            std::printf("  round %d: failed (bare %.0f ms, program %.0f ms)\n", round + 1, b.laidMs, v.shownMs);
            return 1;
        }
        bareShown.push_back(b.shownMs);
        bareLaid.push_back(b.laidMs);
        barePeak.push_back(b.peakMb);
        barePing.push_back(b.longestPingMs);
        shown.push_back(v.shownMs);
        end.push_back(v.endMs);
        peak.push_back(v.peakMb);
        ratios.push_back(v.shownMs / b.shownMs);
        longestPing = std::max(longestPing, v.longestPingMs);
        std::printf("  round %d: bare QTextEdit painted after %.0f ms, laid out whole after %.0f ms, peak %.0f MB, "
                    "longest unanswered ping %.0f ms; program shown %.0f ms after Return, Strg+Ende %.0f ms, "
                    "peak %.0f MB, longest unanswered ping %.0f ms\n",
                    round + 1, b.shownMs, b.laidMs, b.peakMb, b.longestPingMs, v.shownMs, v.endMs, v.peakMb,
                    v.longestPingMs);
        std::fflush(stdout);
    }
    const double timeRatio = median(ratios), memoryRatio = median(peak) / median(barePeak);
    const bool ok = timeRatio <= 1.2 && memoryRatio <= 1.2 && longestPing <= 100;
    std::printf("RESULT bare QTextEdit: first paint %.0f ms, whole layout %.0f ms, peak %.0f MB, longest unanswered "
                "ping %.0f ms; program: shown %.0f ms (%.2f x the bare first paint, target <= 1.2), Strg+Ende %.0f ms, "
                "peak %.0f MB (%.2f x, target <= 1.2), longest unanswered ping %.0f ms (target <= 100): %s\n",
                median(bareShown), median(bareLaid), median(barePeak), median(barePing), median(shown), timeRatio,
                median(end), median(peak), memoryRatio, longestPing, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
