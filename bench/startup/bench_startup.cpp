// Start-up to the main window shown with first.txt loaded: the shipped
// program against a bare Qt program showing the same file, both started as
// processes the same number of times, interleaved, in the same run. Prints
// the median times and resident memory and their ratios; fails when the
// median of the rounds' own time ratios is above 1.2, or the memory above
// 1.1 times the bare program's plus what the speech back end alone takes
// (a program without a window that loads it and makes a voice with its
// output, started in the same rounds).
#include "FirstPaintRun.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series
{
    const char *name;
    QString program;
    std::vector<double> ms;
    std::vector<long> rss;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") : 31;

    Series series[] = {
        {"Vorlesa", QStringLiteral(STARTUP_APP), {}, {}},
        {"bare Qt", QStringLiteral(STARTUP_BARE), {}, {}},
        {"bare Qt + one voice", QStringLiteral(STARTUP_BARE_VOICE), {}, {}},
        {"bare Qt + Vorlesa's libs", QStringLiteral(STARTUP_BARE_LINKED), {}, {}},
        {"speech back end alone", QStringLiteral(STARTUP_SPEECH_ALONE), {}, {}},
    };
    // One warm-up each, not counted: the first start pays for the disk cache.
    for (Series &s : series) {
        FirstPaintRun sample;
        if (!FirstPaintRun::start(s.program, QProcessEnvironment(), &sample)) {
            std::fprintf(stderr, "%s did not start: %s\n", s.name, qPrintable(s.program));
            return 1;
        }
    }
    // Each round starts with the next program, so that each follows every
    // other equally often: a program started right after another one that
    // has just closed its windows meets a display server still busy with
    // them.
    const int count = int(std::size(series));
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < count; ++i) {
            Series &s = series[(round + i) % count];
            FirstPaintRun sample;
            if (!FirstPaintRun::start(s.program, QProcessEnvironment(), &sample)) {
                std::fprintf(stderr, "%s failed in round %d\n", s.name, round);
                return 1;
            }
            s.ms.push_back(sample.paintMs);
            s.rss.push_back(sample.rssKiB);
        }

    std::printf("Start-up to the first paint of first.txt (memory: once the speech engine is up), median of %d starts:\n", rounds);
    for (const Series &s : series) {
        if (s.program == QLatin1String(STARTUP_SPEECH_ALONE))
            std::printf("  %-22s             %8ld KiB more than before its load\n", s.name, median(s.rss));
        else
            std::printf("  %-22s %8.1f ms  %8ld KiB resident\n", s.name, median(s.ms), median(s.rss));
    }
    const double appMs = median(series[0].ms), bareMs = median(series[1].ms);
    const long appRss = median(series[0].rss), bareRss = median(series[1].rss), voiceRss = median(series[2].rss);
    const long engineShare = std::max(0L, voiceRss - bareRss);
    const long speechAlone = median(series[4].rss);
    const double allowance = 1.1 * double(bareRss + speechAlone);
    std::printf("  time ratio Vorlesa / bare Qt:                    %.2f\n", appMs / bareMs);
    // The two starts of a round come within a second of each other and meet
    // the machine in the same state; the median of the rounds' own ratios is
    // steadier than the ratio of the medians where the machine's speed drifts.
    std::vector<double> roundRatios;
    for (int round = 0; round < rounds; ++round)
        roundRatios.push_back(series[0].ms[round] / series[1].ms[round]);
    std::printf("  time ratio, median of the rounds' own ratios:    %.2f\n", median(roundRatios));
    std::printf("  memory ratio Vorlesa / bare Qt:                  %.2f\n", double(appRss) / double(bareRss));
    std::printf("  memory Vorlesa / (1.1 x (bare Qt + speech back end alone)): %.2f (back end alone %ld KiB; "
                "in the bare program with one voice %ld KiB)\n",
                double(appRss) / allowance, speechAlone, engineShare);
    // How much of that is only loading the shared libraries.
    const double linkedMs = median(series[3].ms);
    const long linkedRss = median(series[3].rss);
    std::printf("  loading Vorlesa's shared libraries alone:        +%.1f ms, +%ld KiB over bare Qt\n",
                linkedMs - bareMs, linkedRss - bareRss);
    std::printf("  time ratio Vorlesa / bare Qt with the same libs: %.2f\n", appMs / linkedMs);
    std::printf("  memory ratio Vorlesa / bare Qt with the same libs: %.2f\n", double(appRss) / double(linkedRss));
    const double timeRatio = median(roundRatios);
    const double memoryShare = double(appRss) / allowance;
    const bool ok = timeRatio <= 1.2 && memoryShare <= 1.0;
    std::printf("RESULT time %.2f (target <= 1.20), memory %.0f KiB = %.2f of 1.1 x (bare Qt %ld + back end alone %ld KiB) "
                "(target <= 1.00): %s\n",
                timeRatio, double(appRss), memoryShare, bareRss, speechAlone, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
