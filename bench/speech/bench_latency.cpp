// Time from Speak to the first sample handed to the audio output, against
// the raw library's time from a synthesis call to its first audio chunk,
// for a 1 KB and a 10 MB text.
#include "BenchText.h"
#include "SpMMAudioOut.h"
#include "SpVoice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;

bool waitFor(SpVoice &voice, int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(&voice, &SpeechVoice::EndStream, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

double firstSample(SpVoice &voice, const QString &text)
{
    auto *out = static_cast<SpMMAudioOut *>(voice.AudioOutputStream());
    // Idle with an open output, as when the user presses "Lesen".
    voice.Speak(QStringLiteral("a"), SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    waitFor(voice, 3000);
    Clock::time_point first;
    bool seen = false;
    QEventLoop loop;
    auto c = QObject::connect(out, &SpMMAudioOut::audioWritten, &loop, [&] {
        if (!seen) {
            seen = true;
            first = Clock::now();
            loop.quit();
        }
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    const Clock::time_point start = Clock::now();
    voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML);
    if (!seen)
        loop.exec();
    QObject::disconnect(c);
    voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    return seen ? std::chrono::duration<double, std::milli>(first - start).count() : -1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 15;
    const QString small = BenchText::german(1024).left(1024);
    const QString huge = BenchText::german(10 * 1024 * 1024);

    const double rawSmall = BenchText::raw(QStringLiteral("first"), small, runs).value(0);
    const double rawHuge = BenchText::raw(QStringLiteral("first"), huge, runs).value(0);

    SpVoice voice;
    if (voice.GetAudioOutputs().Count() == 0) {
        std::printf("no audio output\n");
        return 1;
    }
    std::printf("Speak to first sample handed to the audio output (median of %d)\n", runs);
    std::printf("  raw espeak-ng first chunk: 1 KB %.3f ms, 10 MB %.3f ms\n", rawSmall, rawHuge);
    for (int type : {SAFT22kHz16BitMono, SAFT48kHz16BitStereo}) {
        voice.AudioOutputStream()->Format.Type = type;
        voice.setAudioOutputStream(voice.AudioOutputStream());
        QList<double> s, h;
        for (int i = 0; i < runs; ++i) {
            s << firstSample(voice, small);
            h << firstSample(voice, huge);
        }
        const double ms = BenchText::median(s), mh = BenchText::median(h);
        std::printf("  %s: 1 KB %.3f ms (%.2fx raw), 10 MB %.3f ms (%.2fx raw), 10 MB / 1 KB %.2fx\n",
                    type == SAFT22kHz16BitMono ? "22kHz 16Bit Mono  " : "48kHz 16Bit Stereo", ms, ms / rawSmall, mh,
                    mh / rawHuge, mh / ms);
    }
    return 0;
}
