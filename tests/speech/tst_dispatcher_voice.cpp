#include "DispatcherService.h"
#include "DispatcherVoice.h"
#include "MonitorRecorder.h"
#include "PrivateDispatcher.h"
#include "RoutingVoice.h"
#include "SpVoice.h"
#include "SpeechRecorder.h"

#include <QSignalSpy>
#include <QtTest>

// The voices of a private speech-dispatcher behind the window's voice:
// listed after espeak-ng's, heard on the test's null sink, every word
// reported as its mark is reached, sentence by sentence where a module
// reports no marks; pause, resume, skip and stop; and a speech-dispatcher
// that is killed during a reading.
class TestDispatcherVoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void itsVoicesFollowTheEngineVoices();
    void aReadingIsHeardWithEveryWordInOrder();
    void pauseHoldsTheSoundResumeGoesOnStopEndsIt();
    void aSentenceSkipGoesOnFromTheNextSentence();
    void aModuleWithoutMarksHighlightsSentences();
    void aSoundFilePlaysThroughTheEngine();
    void aKilledDispatcherEndsTheReading();

private:
    SpObjectToken voiceNamed(const QString &description) const;
    // Waits until the sink has been loud (or, with quiet, silent) for a
    // while since it had `from` samples; the sample where it became so.
    qint64 waitForSound(qint64 from, bool quiet, int ms = 20000);

    QTemporaryDir m_folder{QDir::current().absoluteFilePath(QStringLiteral("dispatcher-XXXXXX"))};
    std::unique_ptr<PrivateDispatcher> m_dispatcher;
    std::unique_ptr<RoutingVoice> m_voice;
    MonitorRecorder m_sink;
};

namespace {

const QString kWords = QStringLiteral("Eins zwei drei vier fünf sechs.");

QString longText()
{
    QStringList sentences;
    for (int i = 1; i <= 12; ++i)
        sentences << QStringLiteral("Dies ist der Satz Nummer %1 mit einigen Wörtern mehr.").arg(i);
    return sentences.join(QLatin1Char(' '));
}

QList<qint32> starts(const QList<QPair<qint32, qint32>> &words)
{
    QList<qint32> list;
    for (const auto &w : words)
        list << w.first;
    return list;
}

} // namespace

void TestDispatcherVoice::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_dispatcher = std::make_unique<PrivateDispatcher>(m_folder.path());
    QVERIFY2(m_dispatcher->start(), "speech-dispatcher did not start (scripts/install-deps installs it)");
    QVERIFY(m_sink.start());
    m_voice = std::make_unique<RoutingVoice>();
    RoutingVoice::startEngines();
    QTRY_VERIFY_WITH_TIMEOUT(m_voice->isReady(), 30000);
    // Its voices come a little later, on their own.
    QSignalSpy added(m_voice.get(), &SpeechVoice::voicesChanged);
    QTRY_VERIFY_WITH_TIMEOUT(DispatcherService::shared().isSettled(), 30000);
    QTRY_COMPARE(added.size(), 1);
}

SpObjectToken TestDispatcherVoice::voiceNamed(const QString &description) const
{
    const SpObjectTokens voices = m_voice->GetVoices();
    for (int i = 0; i < voices.Count(); ++i)
        if (voices.Item(i).GetDescription(0) == description)
            return voices.Item(i);
    return SpObjectToken();
}

qint64 TestDispatcherVoice::waitForSound(qint64 from, bool quiet, int ms)
{
    // 200 ms of silence, or a sample above the level.
    constexpr int Level = 600;
    constexpr qint64 Quiet = MonitorRecorder::Rate / 5;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QTest::qWait(20);
        const qint64 now = m_sink.samples();
        if (!quiet) {
            for (qint64 at = from; at < now; at += 64)
                if (m_sink.peak(at, at + 64) > Level)
                    return at;
        } else {
            const qint64 last = m_sink.lastAbove(Level, now);
            const qint64 since = qMax(from, last + 1);
            if (now - since >= Quiet)
                return since;
        }
    }
    return -1;
}

void TestDispatcherVoice::itsVoicesFollowTheEngineVoices()
{
    SpVoice engine;
    const SpObjectTokens own = engine.GetVoices();
    const SpObjectTokens all = m_voice->GetVoices();
    QVERIFY(own.Count() > 0);
    QVERIFY(all.Count() > own.Count());
    // espeak-ng's first, in its order: a stored index names the same voice.
    for (int i = 0; i < own.Count(); ++i)
        QCOMPARE(all.Item(i).Id(), own.Item(i).Id());
    QStringList after;
    for (int i = own.Count(); i < all.Count(); ++i) {
        QVERIFY2(DispatcherVoice::isDispatcherToken(all.Item(i)), qPrintable(all.Item(i).Id()));
        after << all.Item(i).GetDescription(0);
    }
    QVERIFY2(after.contains(QStringLiteral("German (espeak-ng)")), qPrintable(after.mid(0, 20).join(u',')));
    QVERIFY(after.contains(QStringLiteral("de (nomarks)")));
    // The module's voices without espeak-ng's thousands of variants.
    QVERIFY(!after.contains(QStringLiteral("German+Annie (espeak-ng)")));
}

void TestDispatcherVoice::aReadingIsHeardWithEveryWordInOrder()
{
    QVERIFY(m_voice->setVoice(voiceNamed(QStringLiteral("German (espeak-ng)"))));
    QVERIFY(!m_voice->speaksToFiles());
    QCOMPARE(m_voice->fileVoiceInstead().Id(), QStringLiteral("de"));
    SpeechRecorder events(m_voice.get());
    const qint64 before = m_sink.samples();
    const int stream = m_voice->Speak(kWords, SVSFlagsAsync | SVSFIsXML);
    QVERIFY(stream > 0);
    QVERIFY(events.events.isEmpty());   // events come after Speak returns
    QVERIFY(events.waitForEnds(1));
    QVERIFY(waitForSound(before, false) >= 0);
    QCOMPARE(events.kinds().first(), QStringLiteral("Start"));
    QCOMPARE(events.kinds().last(), QStringLiteral("End"));
    // The module's first message: its sentence until the marks show.
    const QList<QPair<qint32, qint32>> expected{{0, 31}, {0, 4}, {5, 4}, {10, 4}, {15, 4}, {20, 4}, {25, 6}};
    QCOMPARE(events.words, expected);
    // From then on the words alone, the first of every sentence too.
    SpeechRecorder again(m_voice.get());
    QVERIFY(m_voice->Speak(QStringLiteral("Eins zwei. Drei vier! Fünf"), SVSFlagsAsync | SVSFIsXML) > 0);
    QVERIFY(again.waitForEnds(1));
    const QList<QPair<qint32, qint32>> all{{0, 4}, {5, 5}, {11, 4}, {16, 5}, {22, 4}};
    QCOMPARE(again.words, all);
}

void TestDispatcherVoice::pauseHoldsTheSoundResumeGoesOnStopEndsIt()
{
    QVERIFY(m_voice->setVoice(voiceNamed(QStringLiteral("German (espeak-ng)"))));
    SpeechRecorder events(m_voice.get());
    QVERIFY(m_voice->Speak(longText(), SVSFlagsAsync | SVSFIsXML) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(events.words.size() >= 4, 20000);
    QVERIFY(m_voice->Pause());
    const int heard = events.words.size();
    const qint64 paused = waitForSound(m_sink.samples(), true, 5000);
    QVERIFY(paused >= 0);
    QTest::qWait(1000);
    QVERIFY2(m_sink.peak(paused + MonitorRecorder::Rate / 10, m_sink.samples()) < 600, "sound while paused");
    // At most the word that was beginning as the pause came.
    QVERIFY(events.words.size() <= heard + 1);
    const qint32 last = events.words.last().first;

    const qint64 resumed = m_sink.samples();
    QVERIFY(m_voice->Resume());
    QVERIFY(waitForSound(resumed, false) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(events.words.size() >= heard + 3, 20000);
    // It goes on from the word it stopped at, not from the start.
    const QList<qint32> after = starts(events.words.mid(heard));
    QVERIFY2(after.first() >= last - 10 && after.first() > 0, qPrintable(QString::number(after.first())));
    QVERIFY(std::is_sorted(after.begin(), after.end()));

    QVERIFY(m_voice->Speak(QString(), SVSFPurgeBeforeSpeak) >= 0);
    const qint64 stopped = waitForSound(m_sink.samples(), true, 5000);
    QVERIFY(stopped >= 0);
    const int words = events.words.size();
    QTest::qWait(1000);
    QVERIFY2(m_sink.peak(stopped + MonitorRecorder::Rate / 10, m_sink.samples()) < 600, "sound after Stop");
    QCOMPARE(events.words.size(), words);
    QVERIFY(!m_voice->dispatcherVoice()->isBusy());
}

void TestDispatcherVoice::aSentenceSkipGoesOnFromTheNextSentence()
{
    QVERIFY(m_voice->setVoice(voiceNamed(QStringLiteral("German (espeak-ng)"))));
    SpeechRecorder events(m_voice.get());
    const QString text = longText();
    QVERIFY(m_voice->Speak(text, SVSFlagsAsync | SVSFIsXML) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(events.words.size() >= 2, 20000);
    QCOMPARE(m_voice->Skip(QStringLiteral("Sentence"), 2), 2);
    const qint32 third = qint32(text.indexOf(QStringLiteral("Dies ist der Satz Nummer 3")));
    QTRY_VERIFY_WITH_TIMEOUT(events.words.last().first == third, 20000);
    // Back one from the third: the second sentence.
    QCOMPARE(m_voice->Skip(QStringLiteral("Sentence"), -1), 1);
    const qint32 second = qint32(text.indexOf(QStringLiteral("Dies ist der Satz Nummer 2")));
    QTRY_VERIFY_WITH_TIMEOUT(events.words.last().first == second, 20000);
    QVERIFY(m_voice->Speak(QString(), SVSFPurgeBeforeSpeak) >= 0);
}

void TestDispatcherVoice::aModuleWithoutMarksHighlightsSentences()
{
    QVERIFY(m_voice->setVoice(voiceNamed(QStringLiteral("de (nomarks)"))));
    SpeechRecorder events(m_voice.get());
    QSignalSpy notices(m_voice.get(), &SpeechVoice::notice);
    const QString text = QStringLiteral("Der erste Satz ist kurz. Der zweite auch. Und der dritte.");
    const qint64 before = m_sink.samples();
    QVERIFY(m_voice->Speak(text, SVSFlagsAsync | SVSFIsXML) > 0);
    QVERIFY(events.waitForEnds(1, 30000));
    QVERIFY(waitForSound(before, false) >= 0);
    // One highlight a sentence; the first one's end shows that no marks come.
    const QList<QPair<qint32, qint32>> all{{0, 24}, {25, 16}, {42, 15}};
    QCOMPARE(events.words, all);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().first().toString().contains(QStringLiteral("Satz für Satz")));

    // A second reading highlights every sentence, and says nothing again.
    SpeechRecorder again(m_voice.get());
    QVERIFY(m_voice->Speak(text, SVSFlagsAsync | SVSFIsXML) > 0);
    QVERIFY(again.waitForEnds(1, 30000));
    QCOMPARE(again.words, all);
    QCOMPARE(notices.size(), 1);
}

// speech-dispatcher plays no sound files: with its voice chosen, "Stimmdatei
// wiedergeben" plays through the engine, and Stop ends it.
void TestDispatcherVoice::aSoundFilePlaysThroughTheEngine()
{
    QVERIFY(m_voice->setVoice(voiceNamed(QStringLiteral("German (espeak-ng)"))));
    const QString file = QDir(qEnvironmentVariable("VORLESA_APP_DIR")).filePath(QStringLiteral("smp1.wav"));
    QVERIFY2(QFile::exists(file), qPrintable(file));
    SpeechRecorder events(m_voice.get());
    const qint64 before = m_sink.samples();
    QVERIFY(m_voice->Speak(file, SVSFlagsAsync | SVSFIsFilename) > 0);
    QVERIFY(waitForSound(before, false) >= 0);
    QVERIFY(m_voice->Speak(QString(), SVSFPurgeBeforeSpeak) >= 0);
    QVERIFY(waitForSound(m_sink.samples(), true, 5000) >= 0);
    QVERIFY(!m_voice->engineVoice()->isBusy());
    QCOMPARE(events.kinds().value(0), QStringLiteral("Start"));
}

void TestDispatcherVoice::aKilledDispatcherEndsTheReading()
{
    QVERIFY(m_voice->setVoice(voiceNamed(QStringLiteral("German (espeak-ng)"))));
    SpeechRecorder events(m_voice.get());
    QSignalSpy failures(m_voice.get(), &SpeechVoice::readingFailed);
    QVERIFY(m_voice->Speak(longText(), SVSFlagsAsync | SVSFIsXML) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(events.words.size() >= 2, 20000);
    m_dispatcher->kill();
    QVERIFY(events.waitForEnds(1, 10000));
    QCOMPARE(failures.size(), 1);
    QVERIFY(failures.first().first().toString().contains(QStringLiteral("speech-dispatcher ist abgebrochen")));
    // Its voices say so; espeak-ng's read on.
    QCOMPARE(m_voice->Speak(kWords, SVSFlagsAsync), -1);
    QVERIFY(!m_voice->errorString().isEmpty());
    QVERIFY(m_voice->setVoice(voiceNamed(QStringLiteral("Deutsch (de)"))));
    SpeechRecorder engine(m_voice.get());
    const qint64 before = m_sink.samples();
    QVERIFY(m_voice->Speak(kWords, SVSFlagsAsync) > 0);
    QVERIFY(engine.waitForEnds(1));
    QCOMPARE(engine.words.size(), 6);
    QVERIFY(waitForSound(before, false) >= 0);
}

QTEST_GUILESS_MAIN(TestDispatcherVoice)
#include "tst_dispatcher_voice.moc"
