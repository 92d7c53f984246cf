// Speech of a 10,000-word German text to a WAV file, against the raw
// library synthesizing the same text to memory.
#include "BenchText.h"
#include "SpFileStream.h"
#include "SpVoice.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString text = BenchText::germanWords(10000);
    // Best of two on both sides: the machine's load varies.
    const QList<double> raw = BenchText::raw(QStringLiteral("memory"), text);
    const double rawMs = std::min(raw.value(0), BenchText::raw(QStringLiteral("memory"), text).value(0));
    std::printf("10,000 words to a WAV file\n  raw espeak-ng to memory: %.0f ms (%.0f s of speech)\n", rawMs,
                raw.value(1) / 22050.0);
    QTemporaryDir dir;
    SpVoice voice;
    for (int type : {SAFT22kHz16BitMono, SAFT48kHz16BitStereo}) {
        double best = 1e300;
        for (int round = 0; round < 2; ++round) {
            SpFileStream file;
            file.Format.Type = type;
            file.Open(dir.filePath(QStringLiteral("out.wav")), SpFileStream::SSFMCreateForWrite, false);
            voice.setAllowAudioOutputFormatChangesOnNextSet(false);
            voice.setAudioOutputStream(&file);
            QElapsedTimer t;
            t.start();
            voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML);
            voice.WaitUntilDone(-1);
            file.Close();
            best = std::min(best, t.nsecsElapsed() / 1e6);
        }
        std::printf("  %s: %.0f ms, %.3fx raw\n", type == SAFT22kHz16BitMono ? "22kHz 16Bit Mono  " : "48kHz 16Bit Stereo", best,
                    best / rawMs);
    }
    return 0;
}
