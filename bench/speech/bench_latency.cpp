// Time to the first sound, as heard on the test sink's monitor: from the
// command "Sprechen" (the Lesen button's command, chosen through the
// Kontrolle menu of the shipped program with xdotool) to the first
// non-silent sample, for a 1 KB and a 10 MB first document; against the
// espeak-ng command-line tool speaking the same 1 KB, counted from the start
// of its process. Interleaved rounds; each round's ratios. Targets: the
// median of the rounds' program / espeak-ng at most 1.5, 10 MB / 1 KB at
// most 1.2.
#include "BenchText.h"
#include "SinkMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

using Clock = SinkMonitor::Clock;
constexpr int Rounds = 7;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool xdotool(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(20000))
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode() == 0;
}

// Waits for the first sound since arm(); -1 when none came.
double waitForSound(SinkMonitor &monitor, Clock::time_point start, int timeoutMs = 8000)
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

// The CPU time a process has used, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which may hold blanks.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? f.at(11).toLongLong() + f.at(12).toLongLong() : -1;
}

// Until the program is idle (a large document is still being laid out
// after its window shows): a key pressed meanwhile would wait for it.
void waitForIdle(qint64 pid)
{
    const Clock::time_point start = Clock::now();
    qint64 before = cpuTicks(pid);
    while (Clock::now() - start < std::chrono::seconds(60)) {
        QThread::msleep(300);
        const qint64 now = cpuTicks(pid);
        if (now < 0 || now - before <= 2)
            return;
        before = now;
    }
}

// A folder like the program's own whose first.txt is the given text.
bool makeAppFolder(const QString &folder, const QString &text)
{
    const QDir app(qEnvironmentVariable("VORLESA_APP_DIR"));
    for (const QString &name : app.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != QLatin1String("first.txt") && !QFile::link(app.filePath(name), folder + QLatin1Char('/') + name))
            return false;
    QFile first(folder + QStringLiteral("/first.txt"));
    return first.open(QIODevice::WriteOnly) && first.write(text.toUtf8()) > 0;
}

// Starts the program on a first document, reads it once (the engine warm,
// as after a first reading), then times "Sprechen" from the idle state.
double program(SinkMonitor &monitor, const QString &appFolder)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORLESA_APP_DIR"), appFolder);
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(QStringLiteral(LATENCY_APP), {});
    if (!app.waitForStarted())
        return -1;
    QString window;
    const Clock::time_point started = Clock::now();
    while (window.isEmpty() && Clock::now() - started < std::chrono::seconds(30)) {
        QString ids;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(app.processId())},
                &ids);
        window = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
        if (window.isEmpty())
            QThread::msleep(100);
    }
    double result = -1;
    if (!window.isEmpty()) {
        QThread::msleep(1000);
        for (int pass = 0; pass < 2; ++pass) {
            waitForIdle(app.processId());
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Home")});
            xdotool({QStringLiteral("key"), QStringLiteral("alt+k")});
            QThread::msleep(400);
            monitor.arm();
            const Clock::time_point start = Clock::now();
            xdotool({QStringLiteral("key"), QStringLiteral("s")});
            result = waitForSound(monitor, start);
            // Stop: the global hot key.
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F6")});
            waitForQuiet(monitor);
            QThread::msleep(500);
        }
    }
    app.kill();
    app.waitForFinished();
    return result;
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
    QTemporaryDir dir;
    const QString small = BenchText::german(1024).left(1024);
    const QString smallFile = dir.filePath(QStringLiteral("small.txt"));
    {
        QFile f(smallFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(small.toUtf8()) <= 0)
            return 2;
    }
    const QString smallApp = dir.filePath(QStringLiteral("app-1KB")), hugeApp = dir.filePath(QStringLiteral("app-10MB"));
    if (!QDir().mkpath(smallApp) || !QDir().mkpath(hugeApp) || !makeAppFolder(smallApp, small)
        || !makeAppFolder(hugeApp, BenchText::german(10 * 1024 * 1024))) {
        std::printf("cannot make the program's folders\n");
        return 2;
    }
    espeak(monitor, smallFile);   // the tool's files into the disk cache

    std::printf("Command to the first sound on the sink's monitor, %d rounds\n", Rounds);
    QList<double> tool, one, ten, ratios, sizeRatios;
    for (int round = 0; round < Rounds; ++round) {
        const double e = espeak(monitor, smallFile);
        const double s = program(monitor, smallApp);
        const double h = program(monitor, hugeApp);
        if (e <= 0 || s <= 0 || h <= 0) {
            std::printf("  round %d: no sound (espeak-ng %.1f, 1 KB %.1f, 10 MB %.1f ms)\n", round + 1, e, s, h);
            return 1;
        }
        tool << e;
        one << s;
        ten << h;
        ratios << s / e;
        sizeRatios << h / s;
        std::printf("  round %d: espeak-ng %.1f ms, program 1 KB %.1f ms, 10 MB %.1f ms: %.2fx espeak-ng, 10 MB / 1 KB %.2f\n",
                    round + 1, e, s, h, s / e, h / s);
        std::fflush(stdout);
    }
    const double ratio = BenchText::median(ratios), sizeRatio = BenchText::median(sizeRatios);
    const bool ok = ratio <= 1.5 && sizeRatio <= 1.2;
    std::printf("RESULT espeak-ng %.1f ms, program 1 KB %.1f ms, 10 MB %.1f ms (medians); program / espeak-ng %.2f "
                "(target <= 1.5), 10 MB / 1 KB %.2f (target <= 1.2): %s\n",
                BenchText::median(tool), BenchText::median(one), BenchText::median(ten), ratio, sizeRatio,
                ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
