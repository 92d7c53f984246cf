// Speech of a 10,000-word German text to a WAV file, against a reference
// that writes the same speech to a WAV file of the same format: the
// espeak-ng tool (-w) for 22 kHz mono, the raw library through the same
// resampler for 48 kHz stereo. Interleaved rounds, each round's time ratio;
// targets: the median ratio at most 1.05 (mono) and 1.20 (stereo), and the
// program's file within 2 % of the reference's length.
#include "BenchText.h"
#include "SpFileStream.h"
#include "SpVoice.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Rounds = 3;

// Seconds of sound in a WAV file.
double seconds(const QString &path)
{
    // A frame holds one sample for each channel, so stereo does not double the length: 441,000
    // frames at 22,050 Hz are 20 s. A file that cannot be opened counts as 0 s.
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return 0;
    sf_close(f);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0;
}

// Times the whole process in milliseconds, its start included, and returns -1 on a non-zero exit
// code.
double espeakTool(const QString &textFile, const QString &out)
{
    QProcess tool;
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), out,
                                             QStringLiteral("-f"), textFile});
    tool.waitForFinished(600000);
    return tool.exitCode() == 0 ? clock.nsecsElapsed() / 1e6 : -1;
}

// Takes the time from the first number the program prints, not from a clock around the process.
// Output without a number gives 0, which main treats as a failure just like -1.
double rawResampled(const QString &textFile, const QString &out)
{
    QProcess raw;
    raw.start(QStringLiteral(RAW_ESPEAK), {QStringLiteral("wav48"), textFile, out});
    raw.waitForFinished(600000);
    return raw.exitCode() == 0 ? QString::fromUtf8(raw.readAllStandardOutput()).split(QLatin1Char(' ')).value(0).toDouble()
                               : -1;
}

double program(SpVoice &voice, const QString &text, int type, const QString &out)
{
    SpFileStream file;
    // The type is set before Open, and the voice is told not to change formats before it is given
    // the stream, as that setting applies to the next set.
    file.Format.Type = type;
    file.Open(out, SpFileStream::SSFMCreateForWrite, false);
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    voice.setAudioOutputStream(&file);
    QElapsedTimer clock;
    clock.start();
    voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML);
    // Speak returns at once because of the async flag. The wait has no time limit and must end
    // before the file is closed and goes out of scope.
    voice.WaitUntilDone(-1);
    // Closing is inside the measured time; opening the file and attaching it to the voice are not.
    file.Close();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString text = BenchText::germanWords(10000);
    const QString textFile = dir.filePath(QStringLiteral("text.txt"));
    {
        // The inner scope closes the file, so the whole text is on disk before another process
        // reads it.
        QFile f(textFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) <= 0)
            return 2;
    }
    const QString ours = dir.filePath(QStringLiteral("ours.wav")), theirs = dir.filePath(QStringLiteral("reference.wav"));
    SpVoice voice;
    bool ok = true;
    std::printf("10,000 words to a WAV file, %d interleaved rounds\n", Rounds);
    struct Case
    {
        int type;
        const char *name;
        const char *reference;
        double target;
    };
    for (const Case &c : {Case{SAFT22kHz16BitMono, "22kHz 16Bit Mono", "espeak-ng -w", 1.05},
                          Case{SAFT48kHz16BitStereo, "48kHz 16Bit Stereo", "raw library + resampler", 1.20}}) {
        QList<double> ratios, oursMs, refMs;
        double oursLength = 0, refLength = 0;
        for (int round = 0; round < Rounds; ++round) {
            // Each round starts with the other side.
            double r = 0, o = 0;
            for (int i = 0; i < 2; ++i) {
                // Even rounds run the reference first and odd rounds the program, so neither side
                // always gains from going second.
                if ((round + i) % 2 == 0)
                    r = c.type == SAFT22kHz16BitMono ? espeakTool(textFile, theirs) : rawResampled(textFile, theirs);
                else
                    o = program(voice, text, c.type, ours);
            }
            // Catches both -1 and 0, and so also guards the division by r below.
            if (r <= 0) {
                std::printf("  the reference failed\n");
                return 1;
            }
            // Overwritten in each round, so the length check uses the files of the last one.
            refLength = seconds(theirs);
            oursLength = seconds(ours);
            ratios << o / r;
            oursMs << o;
            refMs << r;
            std::printf("  %s round %d: program %.0f ms, %s %.0f ms, ratio %.3f\n", c.name, round + 1, o, c.reference, r,
                        o / r);
            std::fflush(stdout);
        }
        // The median of the per-round ratios, not the ratio of the medians: 1.02, 1.10 and 1.04
        // give 1.04, so one disturbed round does not decide.
        const double ratio = BenchText::median(ratios);
        // An unreadable reference gives 0, which is 1 away from the wanted ratio and so misses the
        // target.
        const double lengthRatio = refLength > 0 ? oursLength / refLength : 0;
        // Speed alone is not enough: a program that finished early with a cut-off file would fail
        // on length. 606 s against 600 s is 1.01 and passes.
        const bool met = ratio <= c.target && std::abs(lengthRatio - 1) <= 0.02;
        ok = ok && met;
        std::printf("RESULT %s: program %.0f ms, %s %.0f ms, ratio %.3f (target <= %.2f); length %.1f s against %.1f s, "
                    "%.3f (target within 2 %%): %s\n",
                    c.name, BenchText::median(oursMs), c.reference, BenchText::median(refMs), ratio, c.target, oursLength,
                    refLength, lengthRatio, met ? "met" : "MISSED");
    }
    // Exit code 1 means a missed target or a failed reference, 2 that the text file could not be
    // written.
    return ok ? 0 : 1;
}
