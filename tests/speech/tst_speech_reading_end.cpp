#include "MonitorRecorder.h"
#include "SpVoice.h"
#include "SpeechRecorder.h"

#include <QtTest>

// A whole reading on the main road, on its own: it takes as long as the
// text takes to say.
class TestSpeechReadingEnd : public QObject
{
    Q_OBJECT
private slots:
    void readsTheWelcomeTextToItsEnd();
};

void TestSpeechReadingEnd::readsTheWelcomeTextToItsEnd()
{
    // What a first start reads with: the stored rate (-1) and format
    // (48 kHz 16-bit stereo), through many pieces. Each piece's audio goes
    // through the same converter, whose stretcher now and then gives
    // nothing back for a chunk.
    MonitorRecorder monitor;
    QVERIFY(monitor.start());
    SpVoice voice;
    QVERIFY(voice.setRate(-1));
    voice.AudioOutputStream()->Format.Type = SAFT48kHz16BitStereo;
    QVERIFY(voice.setAudioOutputStream(voice.AudioOutputStream()));
    SpeechRecorder rec(&voice);
    // Where the recording stood when the end was reported: the end of the
    // speech on the sink's clock, however late the test looks at it.
    qint64 end = -1;
    connect(&voice, &SpeechVoice::EndStream, this, [&] { end = monitor.samples(); });
    // The program's welcome text, as its first window shows it.
    QFile welcome(QDir(qEnvironmentVariable("VORLESA_APP_DIR")).filePath(QStringLiteral("first.txt")));
    QVERIFY(welcome.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(welcome.readAll());
    const QStringList expected = text.split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts);
    QVERIFY(voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML) > 0);
    QVERIFY2(rec.waitForEnds(1), qPrintable(QStringLiteral("no end; the last events: ") + rec.events.mid(rec.events.size() - 5).join(QStringLiteral(", "))));
    QStringList words;
    for (const auto &w : rec.words)
        words << text.mid(w.first, w.second);
    QCOMPARE(words.first(), expected.first());
    QCOMPARE(words.last(), expected.last());
    // Sound all the way: the last seconds before the end were heard too.
    QVERIFY(end > 0);
    const qint64 lastSound = monitor.lastAbove(1000, end);
    QVERIFY2(end - lastSound < 3 * MonitorRecorder::Rate,
             qPrintable(QStringLiteral("the end of the text was not heard: the last sound %1 s before the end, "
                                       "%2 s recorded")
                            .arg(double(end - lastSound) / MonitorRecorder::Rate, 0, 'f', 2)
                            .arg(double(end) / MonitorRecorder::Rate, 0, 'f', 2)));
}

QTEST_GUILESS_MAIN(TestSpeechReadingEnd)
#include "tst_speech_reading_end.moc"
