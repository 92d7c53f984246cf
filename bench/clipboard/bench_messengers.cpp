// Fifty "vorlesa 300" started at once while an instance of the shipped
// program runs on the private display: each messenger leaves its request
// and ends. Against one messenger started alone in the same run. Prints,
// per round, the slowest, the median and the fastest of the fifty and the
// machine's load; fails when the median over the rounds of the slowest
// messenger is above 1 s.
// VORLESA_BENCH_ROUNDS sets the rounds (default 7).
#include "RegistryPaths.h"
#include "mdlRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double loadAverage()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Starts count messengers as quickly as they can be started and returns
// how long each took from its start to its end, in ms, ascending; empty
// when one failed.
std::vector<double> burst(int count)
{
    static char program[] = STARTUP_APP;
    static char argument[] = "300";
    char *argv[] = {program, argument, nullptr};
    std::map<pid_t, double> started;
    for (int i = 0; i < count; ++i) {
        pid_t pid = 0;
        const double t = nowMs();
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
            return {};
        started[pid] = t;
    }
    std::vector<double> took;
    bool failed = false;
    while (!started.empty()) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0)
            return {};
        const auto it = started.find(pid);
        if (it == started.end())
            continue;
        took.push_back(nowMs() - it->second);
        started.erase(it);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (WIFSIGNALED(status))
                std::fprintf(stderr, "a messenger ended by signal %d\n", WTERMSIG(status));
            else
                std::fprintf(stderr, "a messenger exited with %d\n", WEXITSTATUS(status));
            failed = true;
        }
    }
    if (failed)
        return {};
    std::sort(took.begin(), took.end());
    return took;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Until the instance has served the requests left so far.
bool waitForServed()
{
    QElapsedTimer clock;
    clock.start();
    while (mdlRegistry::ReadRegValue(RegistryPaths::web(), QStringLiteral("0")) != QLatin1String("0")) {
        if (clock.elapsed() > 20000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") : 7;
    constexpr int Fifty = 50;

    QProcess instance;
    instance.setProcessChannelMode(QProcess::SeparateChannels);
    instance.setStandardOutputFile(QProcess::nullDevice());
    instance.setStandardErrorFile(QProcess::nullDevice());
    instance.start(QStringLiteral(STARTUP_APP), {});
    QElapsedTimer clock;
    clock.start();
    // "Opened" is written once the main window is on screen.
    while (mdlRegistry::ReadRegValue(RegistryPaths::opened(), QStringLiteral("0")) != QLatin1String("1")) {
        if (clock.elapsed() > 30000 || instance.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "the running instance did not come up\n");
            return 1;
        }
        QThread::msleep(20);
    }
    QThread::msleep(1000); // its start-up's work after the first paint

    std::vector<double> slowest, medians, alone;
    std::printf("Fifty \"vorlesa 300\" at once beside a running instance, %d rounds:\n", rounds);
    for (int round = 0; round < rounds; ++round) {
        const std::vector<double> one = burst(1);
        if (one.empty() || !waitForServed()) {
            std::fprintf(stderr, "a messenger alone failed in round %d\n", round);
            return 1;
        }
        alone.push_back(one.front());
        const double load = loadAverage();
        const std::vector<double> took = burst(Fifty);
        if (took.empty()) {
            std::fprintf(stderr, "a messenger of the fifty failed in round %d\n", round);
            return 1;
        }
        if (!waitForServed()) {
            std::fprintf(stderr, "the fifty's request was not served within 20 s in round %d\n", round);
            return 1;
        }
        slowest.push_back(took.back());
        medians.push_back(took[took.size() / 2]);
        std::printf("  round %d: slowest %6.1f ms, median %6.1f ms, fastest %6.1f ms; alone %5.1f ms; load %.1f\n",
                    round, took.back(), took[took.size() / 2], took.front(), one.front(), load);
    }
    instance.terminate();
    if (!instance.waitForFinished(10000))
        instance.kill();

    const double result = median(slowest);
    const bool ok = result <= 1000;
    std::printf("  median over the rounds: slowest %.1f ms, median %.1f ms; one messenger alone %.1f ms\n", result,
                median(medians), median(alone));
    std::printf("RESULT slowest of fifty %.1f ms (target <= 1000 ms), load average %.1f: %s\n", result,
                loadAverage(), ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
