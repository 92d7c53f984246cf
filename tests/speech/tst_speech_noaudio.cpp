/*
 * Runs a voice where no audio output exists and shows that only speech to the output is lost. The
 * first test is refused by the output, then speaks into a wave file with the same voice and checks
 * its events and size. The second goes through opens that must fail and then speaks into the
 * stream left closed. The check for zero outputs is a precondition: on a machine that offers one,
 * it fails at once.
 */
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SpeechRecorder.h"

#include <QTemporaryDir>
#include <QtTest>

// Without a sound server: no outputs, speaking to the output fails quietly,
// file streams still work.
class TestSpeechNoAudio : public QObject
{
    Q_OBJECT
private slots:
    void fileStreamsWorkWithoutOutputs()
    {
        SpVoice voice;
        QCOMPARE(voice.GetAudioOutputs().Count(), 0);
        QVERIFY(voice.setAudioOutput(SpObjectToken()));
        QVERIFY(!voice.setAudioOutput(SpObjectToken(QStringLiteral("x"), QStringLiteral("Lautsprecher"))));
        SpeechRecorder rec(&voice);
        QCOMPARE(voice.Speak(QStringLiteral("Niemand hört zu."), SVSFlagsAsync), -1);

        QTemporaryDir dir;
        SpFileStream file;
        file.Format.Type = SAFT48kHz16BitStereo;
        QVERIFY(file.Open(dir.filePath(QStringLiteral("a.wav")), SpFileStream::SSFMCreateForWrite, false));
        QVERIFY(voice.setAudioOutputStream(&file));
        // The refusal above leaves the voice usable: with a file as target it hands out a positive
        // stream number.
        QVERIFY(voice.Speak(QStringLiteral("Aber die Datei bekommt es."), SVSFlagsAsync) > 0);
        QVERIFY(voice.WaitUntilDone(-1));
        QVERIFY(voice.setAudioOutputStream(nullptr) == false);
        file.Close();
        // The wait runs the event loop, so an end event still queued when WaitUntilDone returned
        // is counted.
        QVERIFY(rec.waitForEnds(1));
        QVERIFY(rec.words.size() >= 4);
        // 48 kHz, 16-bit stereo takes 48000 * 4 = 192000 bytes a second, so this asks for more
        // than a quarter of a second of sound.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a.wav"))).size() > 48000);
    }

    void fileStreamRejectsBadOpen()
    {
        SpFileStream file;
        QVERIFY(!file.Open(QStringLiteral("/no/such/dir/a.wav"), SpFileStream::SSFMCreateForWrite, false));
        QVERIFY(!file.Open(QString(), SpFileStream::SSFMCreateForWrite, false));
        // Opening for reading is refused too, whatever the path.
        QVERIFY(!file.Open(QStringLiteral("/tmp/x.wav"), SpFileStream::SSFMOpenForRead, false));
        QVERIFY(!file.isOpen());
        // A voice speaking into a stream that was never opened fails, no crash.
        SpVoice voice;
        QVERIFY(voice.setAudioOutputStream(&file));
        QCOMPARE(voice.Speak(QStringLiteral("Nichts."), SVSFlagsAsync), -1);
    }
};

QTEST_GUILESS_MAIN(TestSpeechNoAudio)
#include "tst_speech_noaudio.moc"
