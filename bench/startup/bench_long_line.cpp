// Start-up on a document that is one line of 1 MiB without a blank (a long
// word, a minified file) against the same program on its small welcome
// document: the shipped program started as a process on either, the same
// number of times, interleaved, in the same run, timed from starting the
// process to the first paint of the document window having gone out.
// Prints the medians and the machine's load; fails when the median of the
// rounds' own ratios is above 2.0.
#include "FirstPaintRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool runOnce(const QString &appFolder, FirstPaintRun *sample)
{
    QProcessEnvironment folder;
    folder.insert(QStringLiteral("VORLESA_APP_DIR"), appFolder);
    return FirstPaintRun::start(QStringLiteral(STARTUP_APP), folder, sample);
}

// A folder like the program's own whose first.txt holds the given bytes.
bool makeAppFolder(const QString &folder, const QByteArray &first)
{
    const QDir app(qEnvironmentVariable("VORLESA_APP_DIR"));
    if (!app.exists(QStringLiteral("first.txt")))
        return false;
    for (const QString &name : app.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != QLatin1String("first.txt") && !QFile::link(app.filePath(name), folder + QLatin1Char('/') + name))
            return false;
    QFile file(folder + QStringLiteral("/first.txt"));
    return file.open(QIODevice::WriteOnly) && file.write(first) == first.size();
}

QByteArray longLine()
{
    // Letters, digits and the punctuation of minified code; no blank.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789{}();=.,";
    QRandomGenerator random(15);
    QByteArray line(1 << 20, 'x');
    for (char &c : line)
        c = alphabet[random.bounded(int(sizeof alphabet - 1))];
    return line;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double loadAverage()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") : 15;

    QFile welcome(QDir(qEnvironmentVariable("VORLESA_APP_DIR")).filePath(QStringLiteral("first.txt")));
    QTemporaryDir smallFolder, longFolder;
    if (!welcome.open(QIODevice::ReadOnly) || !smallFolder.isValid() || !longFolder.isValid()
        || !makeAppFolder(smallFolder.path(), welcome.readAll()) || !makeAppFolder(longFolder.path(), longLine())) {
        std::fprintf(stderr, "cannot make the program's folders from VORLESA_APP_DIR\n");
        return 1;
    }

    struct Series
    {
        const char *name;
        QString folder;
        std::vector<FirstPaintRun> samples;
    } series[] = {{"welcome document", smallFolder.path(), {}}, {"1 MiB line", longFolder.path(), {}}};

    const double loadBefore = loadAverage();
    // One warm-up each, not counted: the first start pays for the disk cache.
    for (Series &s : series) {
        FirstPaintRun sample;
        if (!runOnce(s.folder, &sample)) {
            std::fprintf(stderr, "the program did not start on the %s\n", s.name);
            return 1;
        }
    }
    // Each round starts with the other document than the last one.
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < 2; ++i) {
            Series &s = series[(round + i) % 2];
            FirstPaintRun sample;
            if (!runOnce(s.folder, &sample)) {
                std::fprintf(stderr, "the %s failed in round %d\n", s.name, round);
                return 1;
            }
            s.samples.push_back(sample);
        }

    std::printf("Start-up to the first paint, median of %d starts each (load average %.1f before, %.1f after):\n",
                rounds, loadBefore, loadAverage());
    for (const Series &s : series) {
        std::vector<double> paint, settled;
        for (const FirstPaintRun &sample : s.samples) {
            paint.push_back(sample.paintMs);
            settled.push_back(sample.settledMs);
        }
        std::printf("  %-18s first paint %8.1f ms, settled (engine up, text laid out) %8.1f ms\n", s.name,
                    median(paint), median(settled));
    }
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round)
        ratios.push_back(series[1].samples[round].paintMs / series[0].samples[round].paintMs);
    const double ratio = median(ratios);
    const bool ok = ratio <= 2.0;
    std::printf("RESULT first paint 1 MiB line / welcome document, median of the rounds' own ratios %.2f "
                "(target <= 2.00): %s\n", ratio, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
