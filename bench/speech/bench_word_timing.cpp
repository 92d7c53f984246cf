// Word events against the played audio: each word is set apart by a
// silence, its onset is found in what the null sink's monitor recorded,
// and the Word event's arrival is compared with that onset.
#include "BenchText.h"
#include "SpVoice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int Rate = 22050;
double now() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString sink = qEnvironmentVariable("VORLESA_TEST_SINK");
    if (sink.isEmpty()) {
        std::printf("no test sink\n");
        return 1;
    }
    QByteArray recorded;
    double base = 1e300;   // wall time of recorded sample 0
    QProcess parec;
    // The recording's clock: a new stream on the monitor stalls at first,
    // so the time of sample 0 is taken from the steady reads after that,
    // where the read that came soonest shows the least delay.
    const double started = now();
    QObject::connect(&parec, &QProcess::readyReadStandardOutput, [&] {
        recorded += parec.readAllStandardOutput();
        if (now() - started > 2500)
            base = std::min(base, now() - 1000.0 * (recorded.size() / 2) / Rate);
    });
    parec.start(QStringLiteral("parec"), {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                                          QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=5")});
    parec.waitForStarted();

    const QStringList words = BenchText::german(600).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 40);
    QString text;
    for (const QString &w : words)
        text += w + QStringLiteral(" <silence msec=\"300\"/>");
    SpVoice voice;
    voice.AudioOutputStream()->Format.Type = SAFT48kHz16BitStereo;
    voice.setAudioOutputStream(voice.AudioOutputStream());
    QList<double> wordTimes;
    bool measuring = false;
    QEventLoop loop;
    QObject::connect(&voice, &SpeechVoice::Word, [&](qint32, qint64, qint32, qint32) { wordTimes << now(); });
    QObject::connect(&voice, &SpeechVoice::EndStream, &loop, [&] {
        if (measuring)
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
    });
    // A first reading, then a pause of 2 s, as between two readings: the
    // measured speech starts on an output that has been idle.
    QTimer::singleShot(1000, [&] { voice.Speak(QStringLiteral("Vorweg ein kurzer Satz."), SVSFlagsAsync); });
    QTimer::singleShot(5000, [&] {
        measuring = true;
        wordTimes.clear();
        voice.Speak(text, SVSFlagsAsync | SVSFIsXML);
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    parec.kill();
    parec.waitForFinished();

    // Onsets: the first loud sample after at least 150 ms of quiet.
    const qint16 *s = reinterpret_cast<const qint16 *>(recorded.constData());
    const qint64 n = recorded.size() / 2;
    QList<double> onsets;
    qint64 quiet = 0;
    for (qint64 i = 0; i < n; ++i) {
        if (std::abs(int(s[i])) > 600) {
            if (quiet > Rate * 15 / 100)
                onsets << base + 1000.0 * i / Rate;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    // Each word event against the onset nearest to it; an onset that the
    // detector missed (too little quiet before it) leaves its word unpaired.
    QList<double> skews;
    double sum = 0;
    int pairs = 0;
    for (double w : wordTimes) {
        double best = 1e300;
        for (double o : onsets)
            if (std::abs(w - o) < std::abs(best))
                best = w - o;
        if (std::abs(best) > 250)
            continue;
        skews << std::abs(best);
        sum += best;
        ++pairs;
    }
    std::sort(skews.begin(), skews.end());
    std::printf("Word events against the heard onsets of %d words (%d onsets found, %d paired)\n", int(wordTimes.size()),
                int(onsets.size()), pairs);
    if (skews.isEmpty())
        return 1;
    std::printf("  skew: median %.1f ms, 95th percentile %.1f ms, max %.1f ms, mean signed %.1f ms (event after onset > 0)\n",
                skews.at(skews.size() / 2), skews.at(std::min<int>(skews.size() - 1, int(skews.size() * 0.95))), skews.last(),
                sum / std::max(1, pairs));
    const double p95 = skews.at(std::min<int>(skews.size() - 1, int(skews.size() * 0.95)));
    // Most words must be paired, or the figure says nothing.
    const bool ok = p95 <= 40 && pairs * 4 >= int(wordTimes.size()) * 3;
    std::printf("RESULT 95th percentile %.1f ms (target <= 40), %d of %d words paired: %s\n", p95, pairs,
                int(wordTimes.size()), ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
