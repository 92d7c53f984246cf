#include "SpVoice.h"
#include "SpeechRecorder.h"

#include <QtTest>

class TestSpeechVoice : public QObject
{
    Q_OBJECT
private slots:
    void germanVoicesComeFirst();
    void plainTextEventsInOrder();
};

void TestSpeechVoice::germanVoicesComeFirst()
{
    SpVoice voice;
    const SpObjectTokens voices = voice.GetVoices();
    QVERIFY(voices.Count() > 100);
    QCOMPARE(voices.Item(0).GetDescription(0), QStringLiteral("Deutsch (de)"));
    QCOMPARE(voice.Voice(), voices.Item(0));
    QSet<QString> seen;
    for (int i = 0; i < voices.Count(); ++i) {
        const QString d = voices.Item(i).GetDescription(0);
        QVERIFY2(!seen.contains(d), qPrintable(d));
        seen.insert(d);
    }
}

void TestSpeechVoice::plainTextEventsInOrder()
{
    SpVoice voice;
    SpeechRecorder rec(&voice);
    const QString text = QStringLiteral("Grüße aus Köln 😀 und Straßen.");
    const int stream = voice.Speak(text, SVSFlagsAsync);
    QVERIFY(stream > 0);
    QVERIFY(rec.events.isEmpty());
    rec.waitForEnds(1, 8000);
    qDebug() << rec.events;
    QVERIFY(rec.ends == 1);
    QCOMPARE(rec.kinds().first(), QStringLiteral("Start"));
    QCOMPARE(rec.kinds().last(), QStringLiteral("End"));
}

QTEST_GUILESS_MAIN(TestSpeechVoice)
#include "tst_speech_voice.moc"
