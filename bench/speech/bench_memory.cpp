// Peak memory while speaking a 10 MB text on the audio output.
#include "BenchText.h"
#include "ProcessMemory.h"
#include "SpVoice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

// Speaks one short sentence and takes the resident memory as idle, then reads a 10 MB text for 15
// seconds while a timer samples that memory, and judges the highest sample against idle; the exit
// code is 0 when the target is met.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SpVoice voice;
    voice.AudioOutputStream()->Format.Type = SAFT48kHz16BitStereo;
    voice.setAudioOutputStream(voice.AudioOutputStream());
    {
        // Left at EndStream or after 5 s, whichever comes first, so that memory taken by a first
        // reading counts as idle.
        QEventLoop warm;
        QObject::connect(&voice, &SpeechVoice::EndStream, &warm, &QEventLoop::quit);
        voice.Speak(QStringLiteral("Bereit."), SVSFlagsAsync);
        QTimer::singleShot(5000, &warm, &QEventLoop::quit);
        warm.exec();
    }
    const qint64 idle = ProcessMemory::ownRss();
    qint64 peak = idle;
    {
        const QString text = BenchText::german(10 * 1024 * 1024);
        const qint64 withText = ProcessMemory::ownRss();
        voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML);
        QEventLoop loop;
        QTimer sample;
        // Fires only while loop.exec() runs, hence the asynchronous Speak; a spike between two
        // samples goes unseen.
        QObject::connect(&sample, &QTimer::timeout, [&] { peak = std::max(peak, ProcessMemory::ownRss()); });
        sample.start(20);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        voice.Speak(QString(), SVSFPurgeBeforeSpeak);
        std::printf("Peak memory speaking a 10 MB text for 15 s on the audio output\n");
        std::printf("  idle %.1f MB; the text itself %.1f MB; peak %.1f MB above idle (%.1f MB above idle with the text)\n",
                    idle / 1024.0, (withText - idle) / 1024.0, (peak - idle) / 1024.0, (peak - withText) / 1024.0);
        // In KiB, so the limit is 102400; the text, made after idle was taken, counts towards it.
        const bool ok = peak - idle <= 100 * 1024;
        std::printf("RESULT peak %.1f MB above idle (target <= 100 MB): %s\n", (peak - idle) / 1024.0, ok ? "met" : "MISSED");
        return ok ? 0 : 1;
    }
}
