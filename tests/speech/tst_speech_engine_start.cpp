#include "SpVoice.h"

#include <QSignalSpy>
#include <QtTest>

// The engine comes up once per process, so this program keeps to the
// order a start takes: voices made before the load, the load, voices made
// after it.
class TestSpeechEngineStart : public QObject
{
    Q_OBJECT
private slots:
    void voicesFollowTheEnginesLoad()
    {
        // Made before anyone asked for the engine: nothing loads yet.
        SpVoice early;
        QSignalSpy earlyReady(&early, &SpeechVoice::engineReady);
        QVERIFY(!early.isReady());
        QTest::qWait(50);
        QVERIFY(!early.isReady());
        QCOMPARE(earlyReady.count(), 0);

        // Asked before the load has ended, a voice waits and comes up at
        // once, saying so one time only.
        SpVoice eager;
        QSignalSpy eagerReady(&eager, &SpeechVoice::engineReady);
        QVERIFY(eager.GetVoices().Count() > 0);
        QVERIFY(eager.isReady());
        QCOMPARE(eagerReady.count(), 1);
        QVERIFY(!eager.Voice().isNull());

        // The voice made first hears of it through the event loop.
        QVERIFY(earlyReady.wait(10000) || earlyReady.count() == 1);
        QVERIFY(early.isReady());
        QCOMPARE(early.Voice().Id(), eager.Voice().Id());
        QTest::qWait(20);
        QCOMPARE(eagerReady.count(), 1);
        QCOMPARE(earlyReady.count(), 1);

        // Made afterwards, a voice is ready from the start.
        SpVoice late;
        QVERIFY(late.isReady());
        SpVoice::startEngine();   // asking again changes nothing
        QVERIFY(late.GetVoices().Count() > 0);
    }
};

QTEST_MAIN(TestSpeechEngineStart)
#include "tst_speech_engine_start.moc"
