// The shipped program, idle with automatic clipboard reading on, shown and
// then minimised, against a bare Qt window with a text edit running beside
// it. The two are measured in turn, in rounds; each round's figure is the
// program's CPU less the bare window's, and the median of the rounds must
// stay within 0.05 % of a core in both states.
// VORLESA_BENCH_IDLE_SECONDS sets the seconds per state (default 30).
#include "Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <map>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 6;
constexpr double TargetPercent = 0.05;

// CPU time of a process's threads in ns, from the scheduler's own account
// (the tick-based counters are too coarse for a few ms). Threads come and
// go: each one's growth is summed from samples taken every 50 ms.
class CpuMeter
{
public:
    explicit CpuMeter(qint64 pid) : m_pid(pid) { sample(); }

    void sample()
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_pid);
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const qint64 ns = f.readAll().split(' ').value(0).toLongLong();
            auto it = m_last.find(task);
            if (it != m_last.end())
                m_total += std::max<qint64>(0, ns - it->second);
            m_last[task] = ns;
        }
    }
    qint64 total() const { return m_total; }

private:
    qint64 m_pid;
    qint64 m_total = 0;
    std::map<QString, qint64> m_last;
};

QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The program's visible top-level window.
QString windowOf(qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(pid)})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.last();
        QThread::msleep(100);
    }
    return {};
}

struct State
{
    const char *name;
    std::vector<double> app, bare, diff;
};

// Percent of a core that pid uses over ms.
double percentOver(qint64 pid, int ms)
{
    CpuMeter cpu(pid);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QThread::msleep(50);
        cpu.sample();
    }
    return 100.0 * cpu.total() / clock.nsecsElapsed();
}

struct Side
{
    qint64 pid;
    QString window;
};

// Rounds of the two programs in turn, the first of a round alternating.
// Shown, the measured one is the active window (only it blinks its caret).
void measure(State &state, const Side &app, const Side &bare, int seconds, bool activate)
{
    const int ms = seconds * 1000 / Rounds;
    for (int r = 0; r < Rounds; ++r) {
        double a = 0, b = 0;
        for (int i = 0; i < 2; ++i) {
            const bool appTurn = (r + i) % 2 == 0;
            const Side &side = appTurn ? app : bare;
            if (activate)
                xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), side.window});
            QThread::msleep(500);
            (appTurn ? a : b) = percentOver(side.pid, ms);
        }
        state.app.push_back(a);
        state.bare.push_back(b);
        state.diff.push_back(a - b);
        std::printf("  %s round %d: program %.3f %%, bare Qt %.3f %%, difference %.3f %% of a core\n", state.name, r + 1, a,
                    b, a - b);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIntValue("VORLESA_BENCH_IDLE_SECONDS") > 0
        ? qEnvironmentVariableIntValue("VORLESA_BENCH_IDLE_SECONDS") : 30;

    QProcess bare, vorlesa;
    bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vorlesa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bare.start(QStringLiteral(IDLE_BARE), {});
    vorlesa.start(QStringLiteral(IDLE_APP), {});
    if (!bare.waitForStarted() || !vorlesa.waitForStarted()) {
        std::printf("could not start the programs\n");
        return 1;
    }
    const QString bareWindow = windowOf(bare.processId()), appWindow = windowOf(vorlesa.processId());
    if (bareWindow.isEmpty() || appWindow.isEmpty()) {
        std::printf("no window\n");
        return 1;
    }
    // The speech engine and the late start-up work done.
    QThread::msleep(5000);
    const Side appSide{vorlesa.processId(), appWindow}, bareSide{bare.processId(), bareWindow};

    std::printf("Idle CPU, automatic clipboard reading on, %d s per state in %d rounds\n", seconds, Rounds);
    State shown{"shown    ", {}, {}, {}}, minimised{"minimised", {}, {}, {}};
    measure(shown, appSide, bareSide, seconds, true);
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), appWindow});
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), bareWindow});
    QThread::msleep(2000);
    measure(minimised, appSide, bareSide, seconds, false);

    bool ok = true;
    for (State *s : {&shown, &minimised}) {
        const double d = median(s->diff);
        const bool met = d <= TargetPercent;
        ok = ok && met;
        std::printf("RESULT %s: program %.3f %%, bare Qt %.3f %%, median difference %.3f %% of a core (target <= %.2f): %s\n",
                    s->name, median(s->app), median(s->bare), d, TargetPercent, met ? "met" : "MISSED");
    }
    vorlesa.terminate();
    bare.terminate();
    if (!vorlesa.waitForFinished(5000))
        vorlesa.kill();
    if (!bare.waitForFinished(5000))
        bare.kill();
    return ok ? 0 : 1;
}
