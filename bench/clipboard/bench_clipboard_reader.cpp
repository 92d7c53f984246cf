// The clipboard reader's cost on a private X display, beside the raw
// clipboard read and a reader that polls every 2 ms:
//  - CPU of an idle reader with automatic reading on (target <= 0.3 % of a core)
//  - time from a copy in another program (xclip) to the read (target <= 50 ms)
// VORLESA_BENCH_IDLE_SECONDS shortens the idle run (default 30).

#include "ClipboardReader.h"
#include "RegistryPaths.h"
#include "SystemClipboard.h"
#include "mdlRegistry.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Sleeps in the event loop, as the application does between events.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    check.start(1);
    if (!done())
        loop.exec();
    return done();
}

std::vector<std::unique_ptr<QProcess>> owners;

void copyInOtherProgram(const QString &text)
{
    auto xclip = std::make_unique<QProcess>();
    xclip->start(QStringLiteral("xclip"),
                 {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    xclip->waitForStarted();
    xclip->write(text.toUtf8());
    xclip->closeWriteChannel();
    owners.push_back(std::move(xclip));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int idleSeconds = qEnvironmentVariableIntValue("VORLESA_BENCH_IDLE_SECONDS") > 0
        ? qEnvironmentVariableIntValue("VORLESA_BENCH_IDLE_SECONDS") : 30;
    mdlRegistry::WriteRegString(RegistryPaths::setting(QStringLiteral("Speed")), QStringLiteral("0"));
    mdlRegistry::WriteRegDword(RegistryPaths::web(), 0);

    // Raw: one clipboard read while another program owns the clipboard.
    QClipboard *raw = QGuiApplication::clipboard();
    copyInOtherProgram(QStringLiteral("Rohwert"));
    waitFor([&] { return raw->text() == QLatin1String("Rohwert"); }, 5000);
    QElapsedTimer clock;
    clock.start();
    const int rawReads = 200;
    for (int i = 0; i < rawReads; ++i)
        raw->text();
    const double rawReadMs = clock.nsecsElapsed() / 1e6 / rawReads;

    // Baseline: what polling every 2 ms costs (store read, clipboard read).
    double pollCpu;
    {
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            mdlRegistry::ReadRegValue(RegistryPaths::web(), QStringLiteral("0"));
            raw->text();
        });
        poll.start();
        const double cpu0 = processCpuSeconds();
        runFor(3000);
        pollCpu = (processCpuSeconds() - cpu0) / 3.0;
    }

    SystemClipboard clipboard;
    QTimer Timer1;
    std::vector<qint64> readAt;
    QElapsedTimer since;
    since.start();
    ClipboardReader reader(&clipboard, &Timer1, [] { return 1; }, [&] { readAt.push_back(since.nsecsElapsed()); });
    reader.initialise();
    runFor(500);

    // Idle with automatic reading on.
    const double cpu0 = processCpuSeconds();
    runFor(idleSeconds * 1000);
    const double idleCpu = (processCpuSeconds() - cpu0) / idleSeconds;

    // Copy to read.
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        const size_t before = readAt.size();
        const qint64 copied = since.nsecsElapsed();
        copyInOtherProgram(QStringLiteral("Kopie %1").arg(i));
        if (!waitFor([&] { return readAt.size() > before; }, 2000)) {
            std::printf("copy %d was not read within 2 s\n", i);
            return 1;
        }
        latencies.push_back((readAt[before] - copied) / 1e6);
        runFor(50);
    }
    std::sort(latencies.begin(), latencies.end());

    for (auto &owner : owners) {
        owner->kill();
        owner->waitForFinished();
    }

    std::printf("clipboard reader benchmark\n");
    std::printf("  raw QClipboard::text() with another owner: %.3f ms per read\n", rawReadMs);
    std::printf("  polling every 2 ms (baseline):              %.2f %% of one core\n", pollCpu * 100);
    std::printf("  idle reader, automatic reading on, %d s:    %.3f %% of one core (target <= 0.3 %%)\n",
                idleSeconds, idleCpu * 100);
    std::printf("  idle cost / polling cost:                   %.4f\n", pollCpu > 0 ? idleCpu / pollCpu : 0.0);
    std::printf("  copy to read (20 copies, incl. starting xclip): median %.1f ms, max %.1f ms (target <= 50 ms)\n",
                latencies[latencies.size() / 2], latencies.back());
    std::printf("  median copy-to-read / raw read:             %.1f\n", latencies[latencies.size() / 2] / rawReadMs);
    return (idleCpu <= 0.003 && latencies[latencies.size() / 2] <= 50) ? 0 : 1;
}
