#include "SpeechConverter.h"
#include "SpeechJob.h"
#include "SpeechOutput.h"
#include "SpeechScheduler.h"
#include "SpeechTextSource.h"
#include "SynthesisChannel.h"
#include "SynthesisChunk.h"

#include <QtTest>

#include <chrono>
#include <numeric>
#include <thread>

namespace {

// 16-bit mono at the synthesizer's rate, unchanged.
class FakeConverter : public SpeechConverter
{
public:
    QByteArray convert(const qint16 *samples, int frames) override
    {
        // Two bytes a frame, one frame out for one in: a word event at sample 1000 of the first
        // chunk falls on output frame 1000.
        return QByteArray(reinterpret_cast<const char *>(samples), frames * 2);
    }
    // Nothing is held back, so a stream ends exactly on the last frame it was answered with.
    QByteArray flush() override { return QByteArray(); }
    void setGain(double) override {}
    void clear() override {}
    void setSpeed(double) override {}
    bool converts(int, int, const SpeechPcmFormat &) const override { return true; }
    double ratio() const override { return 1.0; }
};

// A real-time output whose listener the test moves on by hand.
class FakeOutput : public SpeechStream, public SpeechOutput
{
public:
    SpeechPcmFormat pcmFormat() const override { return SpeechPcmFormat{22050, 16, 1}; }
    bool prepare() override { return true; }
    bool write(const QByteArray &pcm) override
    {
        written += pcm.size() / 2;
        return true;
    }
    qint64 writtenFrames() const override { return written; }
    qint64 heardFrames() const override { return qMin(heard, written); }
    bool isRealTime() const override { return true; }
    qint64 startFrames() const override { return start; }
    void setPaused(bool p) override { paused = p; }
    void purge() override
    {
        written = heard = 0;
        ++purges;
        if (duringPurge)
            std::exchange(duringPurge, nullptr)();
    }
    // The listener hears on, unless paused.
    void hear(qint64 frames)
    {
        if (!paused)
            heard += frames;
    }

    qint64 written = 0;
    qint64 heard = 0;
    bool paused = false;
    int purges = 0;
    qint64 start = 0;
    // What the event loop runs meanwhile, once, as a sound server's output may let it.
    std::function<void()> duringPurge;
};

// The scheduler on a recording synthesizer and a fake output; the test
// answers the requests itself.
struct SchedulerFixture
{
    // Declared before the scheduler because members are built in this order and the scheduler's
    // initializer takes the channel. The request list and the output also come first, so they
    // outlive the scheduler that reaches them.
    std::shared_ptr<SynthesisChannel> channel = std::make_shared<SynthesisChannel>(nullptr);
    QList<SynthesisRequest> requests;
    FakeOutput out;
    SpeechScheduler scheduler{channel, services()};
    QStringList fired;
    qint32 nextStream = 1;

    SpeechScheduler::Services services()
    {
        SpeechScheduler::Services s;
        // Requests are only stored; no audio comes until a test calls answer().
        s.submit = [this](SynthesisRequest r) { requests << r; };
        s.createConverter = [](int, int, const SpeechPcmFormat &, double) { return std::make_unique<FakeConverter>(); };
        s.sampleRate = [] { return 22050; };
        s.voiceToken = [](const QString &name) { return SpObjectToken(name, name); };
        return s;
    }

    qint32 speak(const QString &text, qint32 flags = SVSFIsNotXML)
    {
        auto job = std::make_unique<SpeechJob>();
        job->source = std::make_unique<SpeechTextSource>(text, flags, QStringLiteral("de"), 0, VoiceMatcher({}));
        job->text = text;
        job->textFlags = flags;
        job->stream = nextStream++;
        job->target = &out;
        job->voiceName = QStringLiteral("de");
        job->restartAt = [text, flags](qint32 from) -> std::unique_ptr<SpeechPieceSource> {
            return std::make_unique<SpeechTextSource>(text, flags, QStringLiteral("de"), 0, VoiceMatcher({}), from);
        };
        const qint32 stream = job->stream;
        scheduler.enqueue(std::move(job));
        return stream;
    }

    // The synthesizer's answer to a request: frames of audio, a word event
    // at each of the given code point positions (1-based, length 4), spread
    // evenly over the audio.
    void answer(const SynthesisRequest &r, int frames, const QList<int> &words, bool end = true)
    {
        SynthesisChunk c;
        // The generation and piece are taken from the request, so answering an old request yields
        // a chunk that still belongs to the old speech.
        c.generation = r.generation;
        c.pieceId = r.pieceId;
        c.samples = QVector<qint16>(frames, 1000);
        for (int i = 0; i < words.size(); ++i) {
            EngineEvent e;
            e.type = EngineEvent::Word;
            e.textPosition = words.at(i);
            e.length = 4;
            // Counted from the chunk's start: 2000 frames with two words put them at 0 and 1000,
            // and 4000 frames with four at 0, 1000, 2000 and 3000.
            e.sample = qint64(frames) * i / qMax(1, int(words.size()));
            c.events << e;
        }
        c.pieceEnd = end;
        channel->push(c);
    }

    void serviceAndFire()
    {
        // Service comes first, so audio answered just before can fire its events in the same call.
        scheduler.service();
        scheduler.clock().fireDue([this](const SpeechScheduledEvent &e) {
            // Texts show offsets from 0 while answers count from 1, so an answered position 6
            // appears as "Word 5". Kinds not listed are left out of the record.
            switch (e.kind) {
            case SpeechScheduledEvent::StartStream: fired << QStringLiteral("Start %1").arg(e.stream); break;
            case SpeechScheduledEvent::EndStream: fired << QStringLiteral("End %1").arg(e.stream); break;
            case SpeechScheduledEvent::Word: fired << QStringLiteral("Word %1").arg(e.position); break;
            case SpeechScheduledEvent::Sentence: fired << QStringLiteral("Sentence %1").arg(e.position); break;
            default: break;
            }
            return true;
        });
    }
};

// Where the synthesizer finds the caller's offset original in the first
// piece the text makes from resumeAt on: the 1-based code point of that
// character (markup of our own before it maps to the same offset).
int codePointOf(const QString &text, qint32 flags, qint32 resumeAt, qint32 original)
{
    SpeechTextSource source(text, flags, QStringLiteral("de"), 0, VoiceMatcher({}), resumeAt);
    const SpeechPiece piece = source.next();
    const qsizetype i = piece.offsets.mid(0, piece.offsets.size() - 1).lastIndexOf(original);
    return i < 0 ? -1 : int(i) + 1;
}

// The tests count on this text making two requests, the second beginning at "Vierzehn".
const QString TwoSentences = QStringLiteral(
    "Eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf dreizehn. "
    "Vierzehn fünfzehn sechzehn siebzehn achtzehn neunzehn zwanzig einundzwanzig.");

// Counts the channel's notifications.
class PumpCounter : public QObject
{
    Q_OBJECT
public:
    int pumps = 0;
public slots:
    void pump() { ++pumps; }
};

} // namespace

// The voice's job scheduler and event clock against a fake synthesizer
// and a fake output.
class TestSpeechScheduler : public QObject
{
    Q_OBJECT
private slots:
    void eventsFireAsTheyAreHeard();
    void primeHandsOverWhatStartsTheSound_data();
    void primeHandsOverWhatStartsTheSound();
    void pauseHoldsTheEvents();
    void purgeDropsEverythingOfTheOldStreams();
    void purgeOutlivesWhatRunsMeanwhile_data();
    void purgeOutlivesWhatRunsMeanwhile();
    void skipRestartsAtALaterSentence();
    void streamsFollowEachOther();
    void skipBothWays_data();
    void skipBothWays();
    void skipBackIntoAStreamSynthesizedToItsEnd();
    void channelTellsOfAFilesAudioInRuns_data();
    void channelTellsOfAFilesAudioInRuns();
};

// Follows the listener frame by frame: the second word is due at 1000, the second sentence at 2000
// and the end at 3000, and one frame less must not fire them.
void TestSpeechScheduler::eventsFireAsTheyAreHeard()
{
    SchedulerFixture f;
    f.speak(TwoSentences);
    // Both sentences go to the synthesizer at once, a little ahead.
    QCOMPARE(f.requests.size(), 2);
    f.answer(f.requests.at(0), 2000, {1, 6});
    f.serviceAndFire();
    // Nothing heard yet: only what stands at the very start.
    QCOMPARE(f.fired, (QStringList{"Start 1", "Sentence 0", "Word 0"}));
    f.out.hear(999);
    f.serviceAndFire();
    QCOMPARE(f.fired.size(), 3);
    f.out.hear(1);
    f.serviceAndFire();
    QCOMPARE(f.fired.last(), QStringLiteral("Word 5"));
    const qint32 second = qint32(TwoSentences.indexOf(QStringLiteral("Vierzehn")));
    f.answer(f.requests.at(1), 1000, {1});
    f.serviceAndFire();
    QCOMPARE(f.fired.size(), 4);
    // The listener reaches frame 2000, where the second piece's audio begins, so its sentence and
    // first word fire together.
    f.out.hear(1000);
    f.serviceAndFire();
    QCOMPARE(f.fired.mid(4), (QStringList{QStringLiteral("Sentence %1").arg(second), QStringLiteral("Word %1").arg(second)}));
    // The end once the last audio is heard.
    f.out.hear(999);
    f.serviceAndFire();
    QVERIFY(!f.fired.contains("End 1"));
    f.out.hear(1);
    f.serviceAndFire();
    QCOMPARE(f.fired.last(), QStringLiteral("End 1"));
    QVERIFY(!f.scheduler.hasJobs());
    QVERIFY(f.scheduler.clock().isEmpty());
}

// Speak waits for the first audio and hands it over at once; an output
// that plays only once it holds some audio is given that much (the
// synthesizer goes on delivering meanwhile), not only the first chunk.
void TestSpeechScheduler::primeHandsOverWhatStartsTheSound_data()
{
    QTest::addColumn<int>("startFrames");
    QTest::addColumn<int>("handedOver");
    QTest::newRow("plays at once") << 0 << 1000;
    QTest::newRow("plays once it holds 2500") << 2500 << 3000;
}

void TestSpeechScheduler::primeHandsOverWhatStartsTheSound()
{
    QFETCH(int, startFrames);
    QFETCH(int, handedOver);
    SchedulerFixture f;
    f.out.start = startFrames;
    f.speak(TwoSentences);
    const SynthesisRequest first = f.requests.at(0);
    f.answer(first, 1000, {}, false);
    // The rest of the piece comes later, from the synthesizer's thread.
    std::thread synthesizer([&f, first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        f.answer(first, 1000, {}, false);
        f.answer(first, 1000, {}, false);
    });
    f.scheduler.prime(&f.out, 10'000'000'000, 10'000'000'000);
    synthesizer.join();
    QCOMPARE(f.out.written, qint64(handedOver));
}

void TestSpeechScheduler::pauseHoldsTheEvents()
{
    SchedulerFixture f;
    f.speak(QStringLiteral("Eins zwei drei vier."));
    // Words stand at frames 0, 1000, 2000 and 3000, so hearing 1500 frames fires two of them.
    f.answer(f.requests.at(0), 4000, {1, 6, 11, 16});
    f.serviceAndFire();
    f.out.hear(1500);
    f.serviceAndFire();
    QCOMPARE(f.fired.filter(QRegularExpression("^Word")).size(), 2);
    f.out.setPaused(true);
    // While paused the listener stays at 1500, so servicing again and again must not fire the word
    // due at 2000.
    for (int i = 0; i < 10; ++i) {
        f.out.hear(1000);
        f.serviceAndFire();
    }
    QCOMPARE(f.fired.filter(QRegularExpression("^Word")).size(), 2);
    f.out.setPaused(false);
    // 1500 + 2500 = 4000 frames, the whole audio: the two remaining words and the end come in
    // order.
    f.out.hear(2500);
    f.serviceAndFire();
    QCOMPARE(f.fired, (QStringList{"Start 1", "Sentence 0", "Word 0", "Word 5", "Word 10", "Word 15", "End 1"}));
}

void TestSpeechScheduler::purgeDropsEverythingOfTheOldStreams()
{
    SchedulerFixture f;
    f.speak(TwoSentences);
    f.speak(QStringLiteral("Danach."));
    const SynthesisRequest old = f.requests.at(0);
    // The piece is left open, so the purge strikes in the middle of a synthesis and more audio for
    // it can still follow.
    f.answer(old, 2000, {1, 6}, false);
    f.serviceAndFire();
    f.scheduler.purge();
    QVERIFY(!f.scheduler.hasJobs());
    QVERIFY(f.scheduler.clock().isEmpty());
    QVERIFY(f.out.purges >= 1);
    // What the synthesizer still sends for the old stream is dropped.
    f.answer(old, 2000, {6});
    f.out.hear(5000);
    f.serviceAndFire();
    QCOMPARE(f.fired, (QStringList{"Start 1", "Sentence 0", "Word 0"}));
    // A new stream after the purge speaks as any other.
    f.fired.clear();
    f.requests.clear();
    f.speak(QStringLiteral("Neu."));
    QCOMPARE(f.requests.size(), 1);
    // The new generation is what tells the new stream's audio from late answers to the old one.
    QVERIFY(f.requests.at(0).generation != old.generation);
    f.answer(f.requests.at(0), 500, {1});
    f.out.hear(500);
    f.serviceAndFire();
    // Streams 1 and 2 were purged, but their numbers are not used again.
    QCOMPARE(f.fired, (QStringList{"Start 3", "Sentence 0", "Word 0", "End 3"}));
}

void TestSpeechScheduler::purgeOutlivesWhatRunsMeanwhile_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("a new Speak") << QStringLiteral("speak");
    QTest::newRow("another purge") << QStringLiteral("purge");
    QTest::newRow("the voice's timer") << QStringLiteral("service");
}

void TestSpeechScheduler::purgeOutlivesWhatRunsMeanwhile()
{
    // A purge walks the jobs it drops while their outputs are purged; what
    // runs meanwhile must neither free them under it nor be dropped itself.
    QFETCH(QString, meanwhile);
    SchedulerFixture f;
    for (int i = 0; i < 6; ++i)
        f.speak(TwoSentences);
    f.answer(f.requests.at(0), 2000, {1, 6}, false);
    f.serviceAndFire();
    qint32 queuedMeanwhile = 0;
    f.out.duringPurge = [&] {
        if (meanwhile == QLatin1String("speak")) {
            // Enough jobs to move the queue's storage.
            for (int i = 0; i < 64; ++i)
                queuedMeanwhile = f.speak(QStringLiteral("Neu."));
        } else if (meanwhile == QLatin1String("purge")) {
            f.scheduler.purge();
        } else {
            f.answer(f.requests.at(1), 2000, {1}, true);
            f.serviceAndFire();
        }
    };
    f.fired.clear();
    f.scheduler.purge();
    QVERIFY(!f.out.duringPurge);
    QVERIFY(f.scheduler.clock().isEmpty());
    QCOMPARE(f.fired, QStringList());
    QCOMPARE(f.scheduler.hasJobs(), queuedMeanwhile != 0);
    if (!queuedMeanwhile)
        return;
    // The Speak that came meanwhile is read, from its first stream on.
    f.requests.clear();
    f.serviceAndFire();
    QVERIFY(!f.requests.isEmpty());
    f.answer(f.requests.at(0), 500, {1});
    f.out.hear(500);
    f.serviceAndFire();
    QCOMPARE(f.fired.mid(0, 3), (QStringList{QStringLiteral("Start %1").arg(queuedMeanwhile - 63), "Sentence 0", "Word 0"}));
}

void TestSpeechScheduler::skipRestartsAtALaterSentence()
{
    SchedulerFixture f;
    f.speak(TwoSentences);
    f.answer(f.requests.at(0), 2000, {1, 6});
    f.serviceAndFire();
    QCOMPARE(f.scheduler.skipSentences(1), 1);
    // Queued audio and events are dropped; synthesis restarts at the second sentence.
    QCOMPARE(f.out.purges, 1);
    QVERIFY(f.scheduler.clock().isEmpty());
    // Both sentences had been requested ahead already, so the restart is the newest request, not
    // the second.
    const SynthesisRequest restart = f.requests.last();
    QVERIFY2(restart.text.startsWith("Vierzehn"), restart.text.constData());
    f.fired.clear();
    f.answer(restart, 1000, {1});
    f.out.hear(1000);
    f.serviceAndFire();
    const qint32 second = qint32(TwoSentences.indexOf(QStringLiteral("Vierzehn")));
    // A skip stays within its stream: no second "Start 1" appears, and the end still comes.
    QCOMPARE(f.fired, (QStringList{QStringLiteral("Sentence %1").arg(second), QStringLiteral("Word %1").arg(second), "End 1"}));
}

// Two queued texts share one output without a gap: the first fills frames 0 to 799 and the second
// starts at 800.
void TestSpeechScheduler::streamsFollowEachOther()
{
    SchedulerFixture f;
    f.speak(QStringLiteral("Erster."));
    f.speak(QStringLiteral("Zweiter."));
    // The second stream's text waits for the first.
    QCOMPARE(f.requests.size(), 1);
    f.answer(f.requests.at(0), 800, {1});
    f.serviceAndFire();
    // The second text is requested as soon as the first is fully synthesized, though none of it
    // has been heard yet.
    QCOMPARE(f.requests.size(), 2);
    f.answer(f.requests.at(1), 800, {1});
    f.out.hear(1600);
    f.serviceAndFire();
    QCOMPARE(f.fired, (QStringList{"Start 1", "Sentence 0", "Word 0", "End 1", "Start 2", "Sentence 0", "Word 0", "End 2"}));
}

void TestSpeechScheduler::skipBothWays_data()
{
    QTest::addColumn<bool>("markup");
    QTest::addColumn<int>("heardSentence");   // the sentence being spoken, from 0
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("expected");        // the sentence spoken next; -1: the end
    for (const bool markup : {false, true}) {
        const char *kind = markup ? "marked-up: " : "plain: ";
        QTest::addRow("%sback at the first", kind) << markup << 0 << -1 << false << 0;
        QTest::addRow("%sagain", kind) << markup << 2 << 0 << false << 2;
        QTest::addRow("%sback one in the middle", kind) << markup << 2 << -1 << false << 1;
        QTest::addRow("%sforward two", kind) << markup << 1 << 2 << false << 3;
        QTest::addRow("%sforward past the end", kind) << markup << 3 << 5 << false << -1;
        QTest::addRow("%sback while paused", kind) << markup << 3 << -2 << true << 1;
        QTest::addRow("%sforward while paused", kind) << markup << 0 << 2 << true << 2;
    }
}

void TestSpeechScheduler::skipBothWays()
{
    QFETCH(bool, markup);
    QFETCH(int, heardSentence);
    QFETCH(int, count);
    QFETCH(bool, paused);
    QFETCH(int, expected);
    const QStringList sentences{QStringLiteral("Der erste Satz."), QStringLiteral("Der zweite Satz!"),
                                QStringLiteral("Der dritte Satz?"), QStringLiteral("Der vierte Satz."),
                                QStringLiteral("Der fünfte Satz.")};
    // The marked-up text opens elements before a sentence, inside one and
    // across a sentence's end: a skip into them keeps what they set.
    const QString text = markup ? QStringLiteral("<speak>") + sentences.at(0) + QStringLiteral(" <emph>") + sentences.at(1)
                                      + QStringLiteral("</emph> <rate speed=\"5\">") + sentences.at(2) + QLatin1Char(' ')
                                      + sentences.at(3) + QStringLiteral("</rate> <bookmark mark=\"m\"/>")
                                      + sentences.at(4) + QStringLiteral("</speak>")
                                : sentences.join(QLatin1Char(' '));
    const qint32 flags = markup ? SVSFIsXML : SVSFIsNotXML;
    SchedulerFixture f;
    f.speak(text, flags);
    // One piece: the test plays a word event at each sentence's start.
    QList<qint32> starts;
    QList<int> words;
    for (int i = 0; i < sentences.size(); ++i) {
        starts << qint32(text.indexOf(sentences.at(i)));
        words << codePointOf(text, flags, -1, starts.last());
    }
    f.answer(f.requests.at(0), 1000 * int(sentences.size()), words);
    f.out.hear(1000 * heardSentence + 1);
    f.serviceAndFire();
    QCOMPARE(f.fired.last(), QStringLiteral("Word %1").arg(starts.at(heardSentence)));
    f.out.setPaused(paused);
    f.fired.clear();
    const qsizetype before = f.requests.size();
    f.scheduler.skipSentences(count, paused);
    f.serviceAndFire();
    if (expected < 0) {
        QCOMPARE(f.fired, QStringList{"End 1"});
        return;
    }
    const SynthesisRequest restart = f.requests.at(before);
    QVERIFY2(restart.text.contains(sentences.at(expected).toUtf8()), restart.text.constData());
    QVERIFY2(!restart.text.contains(sentences.at(qMax(0, expected - 1)).toUtf8()) || expected == 0, restart.text.constData());
    if (markup) {
        QCOMPARE(restart.ssml, true);
        // Inside <emph> and <rate> the restart still speaks as they say;
        // the bookmark before the last sentence is not reported again.
        QCOMPARE(restart.text.startsWith("<speak><emphasis>"), expected == 1);
        QCOMPARE(restart.text.startsWith("<speak><prosody rate="), expected == 2 || expected == 3);
        QVERIFY(!restart.text.contains("<mark") || expected < 4);
    }
    f.answer(restart, 1000, {codePointOf(text, flags, starts.at(expected), starts.at(expected))});
    f.out.hear(1000);
    f.serviceAndFire();
    if (paused) {
        // A paused skip stays paused at the new place: nothing heard, and
        // no event past the new place's first.
        QCOMPARE(f.out.heardFrames(), 0);
        QVERIFY(!f.fired.contains(QStringLiteral("End 1")));
        QVERIFY(!f.fired.contains(QStringLiteral("Word %1").arg(starts.at(expected))));
        f.out.setPaused(false);
        f.out.hear(1000);
        f.serviceAndFire();
    }
    QCOMPARE(f.fired.mid(0, 2), (QStringList{QStringLiteral("Sentence %1").arg(starts.at(expected)),
                                             QStringLiteral("Word %1").arg(starts.at(expected))}));
}

void TestSpeechScheduler::skipBackIntoAStreamSynthesizedToItsEnd()
{
    // The last sentence is synthesized a while before it is heard, and
    // the next stream begins meanwhile: a skip back still reaches it, and
    // the next stream starts anew after it.
    SchedulerFixture f;
    const QString text = QStringLiteral("Eins zwei. Drei vier.");
    f.speak(text);
    f.speak(QStringLiteral("Danach."));
    f.answer(f.requests.at(0), 2000, {1, 12});
    f.serviceAndFire();
    QCOMPARE(f.requests.size(), 2);
    QVERIFY(f.requests.at(1).text.startsWith("Danach"));
    f.answer(f.requests.at(1), 500, {1}, false);
    f.out.hear(1500);
    f.serviceAndFire();
    QCOMPARE(f.fired.last(), QStringLiteral("Word 11"));
    f.fired.clear();
    QCOMPARE(f.scheduler.skipSentences(-1), -1);
    QCOMPARE(f.requests.size(), 3);
    QVERIFY(f.requests.at(2).text.startsWith("Eins"));
    f.answer(f.requests.at(2), 2000, {1, 12});
    f.serviceAndFire();
    QCOMPARE(f.requests.size(), 4);
    QVERIFY(f.requests.at(3).text.startsWith("Danach"));
    // What the synthesizer still sends of the first try is not heard.
    f.answer(f.requests.at(1), 500, {1});
    f.answer(f.requests.at(3), 500, {1});
    f.out.hear(3000);
    f.serviceAndFire();
    QCOMPARE(f.fired, (QStringList{"Sentence 0", "Word 0", "Sentence 11", "Word 11", "End 1", "Start 2", "Sentence 0",
                                   "Word 0", "End 2"}));
    // Once its end is heard, a skip has nothing to go back into.
    QCOMPARE(f.scheduler.skipSentences(-1), 0);
    QCOMPARE(f.requests.size(), 4);
}

void TestSpeechScheduler::channelTellsOfAFilesAudioInRuns_data()
{
    QTest::addColumn<int>("wakeSamples");
    QTest::addColumn<QList<int>>("chunks");      // samples of each chunk of one piece; the last ends it when endsPiece
    QTest::addColumn<bool>("endsPiece");
    QTest::addColumn<bool>("due");
    QTest::newRow("heard output: the first chunk") << 0 << QList<int>{500} << false << true;
    QTest::newRow("file: short of a run") << 32768 << QList<int>{900, 900, 900} << false << false;
    QTest::newRow("file: a run full") << 32768 << QList<int>(37, 900) << false << true;
    QTest::newRow("file: a piece's end") << 32768 << QList<int>{900, 900} << true << true;
}

void TestSpeechScheduler::channelTellsOfAFilesAudioInRuns()
{
    QFETCH(int, wakeSamples);
    QFETCH(QList<int>, chunks);
    QFETCH(bool, endsPiece);
    QFETCH(bool, due);
    PumpCounter voice;
    SynthesisChannel channel(&voice);
    channel.setWakeSamples(wakeSamples);
    for (int i = 0; i < chunks.size(); ++i) {
        SynthesisChunk c;
        c.generation = channel.generation();
        c.pieceId = 1;
        c.samples = QVector<qint16>(chunks.at(i), 1);
        c.pieceEnd = endsPiece && i == chunks.size() - 1;
        channel.push(c);
    }
    QCoreApplication::processEvents();
    QCOMPARE(voice.pumps, due ? 1 : 0);
    QCOMPARE(channel.waitForChunk(0), due);
    // Whatever is queued is still all there to take.
    qsizetype taken = 0;
    for (const SynthesisChunk &c : channel.takeAll())
        taken += c.samples.size();
    QCOMPARE(taken, std::accumulate(chunks.cbegin(), chunks.cend(), qsizetype(0)));
    // A heard output after a file's run: what is queued is due at once.
    if (!due) {
        SynthesisChunk c;
        c.generation = channel.generation();
        c.pieceId = 2;
        c.samples = QVector<qint16>(100, 1);
        channel.push(c);
        QVERIFY(!channel.waitForChunk(0));
        channel.setWakeSamples(0);
        QVERIFY(channel.waitForChunk(0));
        QCoreApplication::processEvents();
        QCOMPARE(voice.pumps, 1);
    }
}

QTEST_GUILESS_MAIN(TestSpeechScheduler)
#include "tst_speech_scheduler.moc"
