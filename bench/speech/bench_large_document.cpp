// Reading a very large document in the document window: the time from
// "Lesen" to the first audio handed to the output, and the memory the
// reading takes above the window holding the document, for a 100 MB text
// beside a 1 KB one. Each case runs in a fresh process of this program
// (memory peaks must not mix); the rounds interleave the two sizes.
// Targets: first sound on 100 MB within 2x that on 1 KB (median of the
// rounds' own ratios), and the reading's peak memory within 1.5x the
// text's size. Exits non-zero on a miss.
#include "BenchText.h"
#include "ProcessMemory.h"
#include "RichTextBox.h"
#include "SpMMAudioOut.h"
#include "SpVoice.h"
#include "frmDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// One case in this process: prints "<ms to first audio> <peak KB above the loaded window>".
int runCase(const QString &path)
{
    frmDocument doc(nullptr);
    doc.resize(900, 600);
    doc.show();
    if (!doc.load(path)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
        return 2;
    }
    SpVoice::startEngine();
    QElapsedTimer wait;
    wait.start();
    while (!doc.Voice()->isReady() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto *out = qobject_cast<SpMMAudioOut *>(doc.Voice()->AudioOutputStream());
    if (!out)
        return 2;
    // Let the window settle with its document, as a user sees it before pressing.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    const qint64 idle = ProcessMemory::ownRss();
    qint64 peak = idle;

    QElapsedTimer clock;
    qint64 first = -1;
    QEventLoop loop;
    QObject::connect(out, &SpMMAudioOut::audioWritten, &loop, [&] {
        if (first < 0) {
            first = clock.nsecsElapsed();
            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        }
    });
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { peak = std::max(peak, ProcessMemory::ownRss()); });
    sample.start(10);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    doc.rtfText()->setSelStart(0);
    clock.start();
    doc.SpeakBtn_Click();
    peak = std::max(peak, ProcessMemory::ownRss());
    loop.exec();
    doc.StopBtn_Click();
    std::printf("%.3f %lld\n", first < 0 ? -1.0 : first / 1e6, peak - idle);
    return first < 0 ? 1 : 0;
}

struct Result
{
    double ms = -1;
    double peakMb = -1;
};

Result runChild(const QString &path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), path});
    p.waitForFinished(300000);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    Result r;
    if (p.exitCode() == 0 && parts.size() == 2) {
        r.ms = parts.at(0).toDouble();
        r.peakMb = parts.at(1).toDouble() / 1024.0;
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--case"))
        return runCase(args.at(2));

    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    qint64 largeBytes = 0;
    for (const auto &[path, size] : {std::pair{small, qsizetype(1024)}, std::pair{large, qsizetype(100) * 1024 * 1024}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        const QByteArray bytes = BenchText::german(size).toUtf8().left(size);
        f.write(bytes);
        if (path == large)
            largeBytes = bytes.size();
    }

    constexpr int rounds = 5;
    QList<double> ratios, smallMs, largeMs;
    double largePeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const Result s = runChild(small);
        const Result l = runChild(large);
        if (s.ms < 0 || l.ms < 0) {
            std::printf("round %d: no sound (1 KB %.1f ms, 100 MB %.1f ms)\n", round + 1, s.ms, l.ms);
            return 1;
        }
        std::printf("round %d: first audio 1 KB %.1f ms, 100 MB %.1f ms; reading's peak above the loaded window "
                    "1 KB %.1f MB, 100 MB %.1f MB\n",
                    round + 1, s.ms, l.ms, s.peakMb, l.peakMb);
        std::fflush(stdout);
        ratios << l.ms / s.ms;
        smallMs << s.ms;
        largeMs << l.ms;
        largePeak = std::max(largePeak, l.peakMb);
    }
    const double ratio = BenchText::median(ratios);
    const double textMb = largeBytes / 1048576.0;
    const double memoryRatio = largePeak / textMb;
    std::printf("Large document, from Lesen to the first audio handed to the output (median of %d rounds):\n"
                "  1 KB %.1f ms, 100 MB %.1f ms: ratio %.2f (target <= 2)\n"
                "  reading's peak memory on 100 MB: %.1f MB = %.2f x the text's %.0f MB (target <= 1.5)\n",
                rounds, BenchText::median(smallMs), BenchText::median(largeMs), ratio, largePeak, memoryRatio, textMb);
    const bool ok = ratio <= 2.0 && memoryRatio <= 1.5;
    std::printf("%s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
