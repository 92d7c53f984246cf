// How promptly the voice answers while it reads, on the null sink's clock
// (what its monitor recorded): the new sentence's sound after a skip, its
// first word's event against that sound, silence after a purge and after a
// pause; and how long Speak and a purge of a 4 MB text take to return.
// Against the reference measured in the same rounds: the first sound after
// Speak from idle. Interleaved rounds, medians; each round's skip / start
// ratio. Targets: the sound of the sentence skipped to within 500 ms of the
// skip, its first word's event within 250 ms of that sound, silence within
// 150 ms of a purge or a pause, Speak and the purge of 4 MB each within
// 200 ms. VORLESA_BENCH_ROUNDS sets the rounds (default 5).
#include "MonitorRecorder.h"
#include "SoundMatch.h"
#include "SpFileStream.h"
#include "SpVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sndfile.h>

namespace {

constexpr int Rate = MonitorRecorder::Rate;
constexpr int Loud = 300;

// Five sentences, each long enough for a skip to land in its first second.
const char *const Sentences[] = {
    "Der erste Satz erzählt von einem langen Weg durch den dunklen Wald am Fluss. ",
    "Der zweite Satz beschreibt die alte Mühle, die seit Jahren still am Ufer steht. ",
    "Der dritte Satz nennt den Müller, der dort früher jeden Morgen das Korn mahlte. ",
    "Der vierte Satz berichtet von dem Sturm, der im Herbst das große Rad zerbrach. ",
    "Der fünfte Satz schließt die Geschichte, und dann ist die Vorlesung zu Ende.",
};

QString text(int from = 0)
{
    QString t;
    for (int i = from; i < 5; ++i)
        t += QString::fromUtf8(Sentences[i]);
    return t;
}

qint32 sentenceStart(int n)   // 0-based
{
    return qint32(text().indexOf(QString::fromUtf8(Sentences[n])));
}

double ms(qint64 samples) { return 1000.0 * double(samples) / Rate; }

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

// The text from sentence n on, spoken to a 22 kHz mono file: its first second.
QVector<qint16> firstSecond(SpVoice &voice, const QString &path, int n)
{
    SpFileStream file;
    file.Format.Type = SAFT22kHz16BitMono;
    if (!file.Open(path, SpFileStream::SSFMCreateForWrite, false))
        return {};
    SpeechStream *before = voice.AudioOutputStream();
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    if (!voice.setAudioOutputStream(&file) || voice.Speak(text(n), SVSFIsNotXML) < 0 || !voice.WaitUntilDone(-1))
        return {};
    voice.setAudioOutputStream(before);
    file.Close();
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return {};
    QVector<qint16> s(info.frames);
    sf_readf_short(f, s.data(), info.frames);
    sf_close(f);
    return s.mid(0, Rate);
}

// The first loud sample at or after from; -1 when none came within ms.
qint64 firstSound(MonitorRecorder &monitor, qint64 from, int waitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    qint64 at = from;
    while (t.elapsed() < waitMs) {
        for (; at < monitor.samples(); ++at)
            if (monitor.peak(at, at + 1) > Loud)
                return at;
        QTest::qWait(5);
    }
    return -1;
}

// The last loud sample before the recording reaches from + ms: where the
// sound stopped after from; -1 when the recording did not get there.
qint64 lastSoundAfter(MonitorRecorder &monitor, qint64 from, int afterMs)
{
    const qint64 until = from + qint64(afterMs) * Rate / 1000;
    if (!QTest::qWaitFor([&] { return monitor.samples() > until; }, 20000))
        return -1;
    return std::max(from, monitor.lastAbove(Loud, until));
}

bool waitForWords(const qsizetype &words, qsizetype atLeast)
{
    return QTest::qWaitFor([&] { return words >= atLeast; }, 20000);
}

struct Round
{
    double start = -1;        // Speak from idle to its first sound
    double skipSound = -1;    // Skip to the sound of the sentence skipped to
    double skipWord = -1;     // its first word's event against that sound
    double purgeQuiet = -1;   // purge to silence
    double pauseQuiet = -1;   // pause to silence
    double hugeSpeak = -1;    // Speak(4 MB) to its return
    double hugePurge = -1;    // the purge of it to its return
};

// Speak from idle; skip forward 2 from the first sentence to the third;
// pause there, resume; purge.
bool measure(SpVoice &voice, MonitorRecorder &monitor, const SoundMatch::Bands &third, Round &r)
{
    qsizetype words = 0;
    qint64 wordAt = -1, skippedAt = -1;
    qint32 wordPos = -1;
    auto c = QObject::connect(&voice, &SpeechVoice::Word, [&](qint32, qint64, qint32 pos, qint32) {
        ++words;
        if (skippedAt >= 0 && wordAt < 0 && pos >= sentenceStart(2)) {
            wordAt = monitor.samples();
            wordPos = pos;
        }
    });
    struct Disconnect
    {
        QMetaObject::Connection c;
        ~Disconnect() { QObject::disconnect(c); }
    } guard{c};

    const qint64 spoken = monitor.samples();
    if (voice.Speak(text(), SVSFlagsAsync | SVSFIsNotXML) <= 0)
        return false;
    const qint64 onset = firstSound(monitor, spoken);
    if (onset < 0 || !waitForWords(words, 2))
        return false;
    r.start = ms(onset - spoken);

    skippedAt = monitor.samples();
    if (voice.Skip(QStringLiteral("Sentence"), 2) != 2 || !waitForWords(words, 3))
        return false;
    if (!QTest::qWaitFor([&] { return wordAt >= 0 && monitor.samples() > skippedAt + 3 * Rate; }, 20000))
        return false;
    if (wordPos != sentenceStart(2))
        return false;
    const auto fit = SoundMatch::bestFit(SoundMatch::bands(monitor.range(skippedAt, skippedAt + 3 * Rate), Rate), third);
    if (fit.second < 0.7)
        return false;
    const qint64 thirdAt = skippedAt + fit.first * Rate / 100;
    r.skipSound = ms(thirdAt - skippedAt);
    r.skipWord = std::abs(ms(wordAt - thirdAt));

    // The third sentence is well under way: pause, then purge after resuming.
    QTest::qWait(300);
    const qint64 paused = monitor.samples();
    if (!voice.Pause())
        return false;
    const qint64 pauseQuiet = lastSoundAfter(monitor, paused, 1000);
    if (pauseQuiet < 0)
        return false;
    r.pauseQuiet = ms(pauseQuiet - paused);
    if (!voice.Resume() || firstSound(monitor, monitor.samples()) < 0)
        return false;
    QTest::qWait(300);
    const qint64 purged = monitor.samples();
    if (voice.Speak(QString(), SVSFPurgeBeforeSpeak) <= 0)
        return false;
    const qint64 purgeQuiet = lastSoundAfter(monitor, purged, 1000);
    if (purgeQuiet < 0)
        return false;
    r.purgeQuiet = ms(purgeQuiet - purged);
    return voice.WaitUntilDone(20000);
}

bool measureHuge(SpVoice &voice, const QString &huge, Round &r)
{
    qsizetype words = 0;
    auto c = QObject::connect(&voice, &SpeechVoice::Word, [&] { ++words; });
    QElapsedTimer t;
    t.start();
    const bool spoke = voice.Speak(huge, SVSFlagsAsync | SVSFIsXML) > 0;
    r.hugeSpeak = t.nsecsElapsed() / 1e6;
    const bool heard = spoke && waitForWords(words, 1);
    t.restart();
    const bool purged = voice.Speak(QString(), SVSFPurgeBeforeSpeak) > 0;
    r.hugePurge = t.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    return heard && purged && voice.WaitUntilDone(20000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VORLESA_BENCH_ROUNDS") : 5;
    MonitorRecorder monitor;
    if (!monitor.start()) {
        std::printf("no test sink to record\n");
        return 1;
    }
    QTemporaryDir dir;
    SpVoice voice;
    voice.setRate(5);
    const SoundMatch::Bands third = SoundMatch::bands(firstSecond(voice, dir.filePath(QStringLiteral("third.wav")), 2), Rate);
    if (third.frames() == 0) {
        std::printf("cannot render the third sentence\n");
        return 2;
    }
    QString huge;
    while (huge.size() < 4'000'000)
        huge += QStringLiteral("Ein Satz von vielen, immer wieder. ");
    // A first reading warms the output, as after the program's first.
    voice.Speak(QStringLiteral("Vorweg ein kurzer Satz."), SVSFlagsAsync);
    voice.WaitUntilDone(20000);
    QTest::qWait(1000);

    std::printf("Skip, pause and purge on the sink's monitor, %d rounds (rate 5)\n", rounds);
    QList<Round> all;
    QList<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        Round r;
        if (!measure(voice, monitor, third, r) || !measureHuge(voice, huge, r)) {
            std::printf("  round %d: the voice did not answer as expected\n", i + 1);
            return 1;
        }
        QTest::qWait(500);
        all << r;
        ratios << r.skipSound / std::max(1.0, r.start);
        std::printf("  round %d: start %.0f ms, skip to the sound %.0f ms (%.2fx start), its word's event %.0f ms off; "
                    "silent %.0f ms after a pause, %.0f ms after a purge; 4 MB Speak %.1f ms, its purge %.1f ms\n",
                    i + 1, r.start, r.skipSound, ratios.last(), r.skipWord, r.pauseQuiet, r.purgeQuiet, r.hugeSpeak,
                    r.hugePurge);
    }
    auto med = [&all](double Round::*field) {
        QList<double> v;
        for (const Round &r : all)
            v << r.*field;
        return median(v);
    };
    struct Figure
    {
        const char *what;
        double value, target;
    };
    const Figure figures[] = {
        {"skip to the new sentence's sound", med(&Round::skipSound), 500},
        {"its first word's event against that sound", med(&Round::skipWord), 250},
        {"pause to silence", med(&Round::pauseQuiet), 150},
        {"purge to silence", med(&Round::purgeQuiet), 150},
        {"Speak of 4 MB returns", med(&Round::hugeSpeak), 200},
        {"the purge of it returns", med(&Round::hugePurge), 200},
    };
    bool ok = true;
    std::printf("RESULT medians: start from idle %.0f ms (reference); skip / start %.2f\n", med(&Round::start), median(ratios));
    for (const Figure &f : figures) {
        const bool met = f.value <= f.target;
        ok = ok && met;
        std::printf("RESULT %s: %.1f ms (target <= %.0f ms): %s\n", f.what, f.value, f.target, met ? "met" : "MISSED");
    }
    return ok ? 0 : 1;
}
