#include "MonitorRecorder.h"
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SoundMatch.h"
#include "SpeechRecorder.h"
#include "WaveFacts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <algorithm>

namespace {

} // namespace

class TestSpeechVoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void voicesGermanFirstAndUnique();
    void wordPositions_data();
    void wordPositions();
    void markupSwitchesVoiceAndReportsBookmarks();
    void fileStreamFormats_data();
    void fileStreamFormats();
    void rateAndVolumeScaleTheAudio();
    void badInputNeverHangs();
    void twoVoicesSpeakAtOnce();
    void audioEventsFollowPlayback();
    void purgeSilencesAtOnce();
    void pauseHoldsAudioAndEvents();
    void waveFilePlaysThroughTheVoice();
    void skipJumpsToALaterSentence();
    void sentenceAndParagraphPausesSurvive_data();
    void sentenceAndParagraphPausesSurvive();
    void skipBothWays_data();
    void skipBothWays();

private:
    QList<QVector<qint16>> sentenceSounds(bool markup);
    QHash<bool, QList<QVector<qint16>>> m_sentenceSounds;
    // Speaks into a WAV file of the given format and waits for the end.
    QString speakToFile(SpVoice &voice, const QString &text, qint32 flags, int type = SAFT22kHz16BitMono);

    // Holds every recording and is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
    // Counts up over the whole run, so no recording overwrites one that a test still wants to
    // read.
    int m_files = 0;
};

// Runs before every other slot. A failure here stops the run, since without the directory no test
// could write its recordings.
void TestSpeechVoice::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Returns the path of the finished file, or an empty string as soon as a step fails, which callers
// test with isEmpty. Works for both synchronous and asynchronous flags because it waits in either
// case.
QString TestSpeechVoice::speakToFile(SpVoice &voice, const QString &text, qint32 flags, int type)
{
    const QString path = m_dir.filePath(QStringLiteral("out%1.wav").arg(++m_files));
    SpFileStream file;
    // Chosen before Open, as the WAV header written for the file depends on it.
    file.Format.Type = type;
    if (!file.Open(path, SpFileStream::SSFMCreateForWrite, false))
        return QString();
    // Remembered so that the voice can be handed back its own output after the recording.
    SpeechStream *before = voice.AudioOutputStream();
    // Keeps the voice from replacing the format chosen above with one of its own; it concerns the
    // next assignment of a stream, so it comes right before it.
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    if (!voice.setAudioOutputStream(&file))
        return QString();
    if (voice.Speak(text, flags) < 0)
        return QString();
    // With SVSFlagsAsync, Speak returns while the text is still queued. Closing the file without
    // this wait would cut the recording short; -1 waits without a time limit.
    if (!voice.WaitUntilDone(-1))
        return QString();
    // The voice holds a pointer to the local file object, so it is pointed elsewhere before that
    // object is closed and goes out of scope.
    voice.setAudioOutputStream(before);
    file.Close();
    return path;
}

void TestSpeechVoice::voicesGermanFirstAndUnique()
{
    SpVoice voice;
    const SpObjectTokens voices = voice.GetVoices();
    QVERIFY(voices.Count() > 100);
    QCOMPARE(voices.Item(0).GetDescription(0), QStringLiteral("Deutsch (de)"));
    // A new voice starts with the first entry of the list, here plain German, without any call to
    // setVoice.
    QCOMPARE(voice.Voice(), voices.Item(0));
    QVERIFY(voices.Item(1).Id().startsWith(QStringLiteral("de+")));
    // Descriptions are what a user picks a voice by, so two voices with the same one could not be
    // told apart.
    QSet<QString> seen;
    int annie = -1;
    for (int i = 0; i < voices.Count(); ++i) {
        const QString d = voices.Item(i).GetDescription(0);
        QVERIFY2(!seen.contains(d), qPrintable(d));
        seen.insert(d);
        if (voices.Item(i).Id() == QStringLiteral("de+Annie"))
            annie = i;
    }
    // Index 0 is plain German, as checked above, so a found variant has an index above 0; -1 means
    // it is absent.
    QVERIFY(annie > 0);
    QVERIFY(voice.setVoice(voices.Item(annie)));
    QCOMPARE(voice.Voice().Id(), QStringLiteral("de+Annie"));
    // A refused setting returns false and leaves the current one in place, which the last line of
    // the test confirms for the voice.
    QVERIFY(!voice.setVoice(SpObjectToken(QStringLiteral("nosuch"), QStringLiteral("Keine"))));
    // Rates run from -10 to 10 and volumes from 0 to 100, so 11 and 101 are the first values
    // outside.
    QVERIFY(!voice.setRate(11));
    QVERIFY(!voice.setVolume(101));
    QCOMPARE(voice.Voice().Id(), QStringLiteral("de+Annie"));
}

void TestSpeechVoice::wordPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("words");

    const int xml = SVSFlagsAsync | SVSFIsXML;
    QTest::newRow("umlauts and emoji") << QStringLiteral("Grüße aus Köln 😀 und Straßen.") << int(SVSFlagsAsync)
                                       << QStringList{"Grüße", "aus", "Köln", "😀", "und", "Straßen"};
    QTest::newRow("with the markup flag") << QStringLiteral("Grüße aus Köln 😀 und Straßen.") << xml
                                          << QStringList{"Grüße", "aus", "Köln", "😀", "und", "Straßen"};
    QTest::newRow("SAPI tags") << QStringLiteral("Das ist <rate speed=\"5\">schnell</rate> und <emph>laut</emph>.") << xml
                               << QStringList{"Das", "ist", "schnell", "und", "laut"};
    QTest::newRow("empty SAPI tags") << QStringLiteral("<volume level=\"60\"/>Leise <silence msec=\"100\"/>gesagt") << xml
                                     << QStringList{"Leise", "gesagt"};
    QTest::newRow("SSML") << QStringLiteral("<speak>Hallo <break time=\"100ms\"/><prosody rate=\"fast\">schöne</prosody> Welt</speak>")
                          << xml << QStringList{"Hallo", "schöne", "Welt"};
    QTest::newRow("words after markup at a sentence's end")
        << QStringLiteral("<speak>Eins. <emph>Er</emph> <emph>ging.</emph> Dann kam er.</speak>")
        << xml << QStringList{"Eins", "Er", "ging", "Dann"};
    QTest::newRow("entity") << QStringLiteral("Äpfel &amp; Birnen") << xml << QStringList{"Äpfel", "&amp;", "Birnen"};
    QTest::newRow("stray less-than is spoken whole") << QStringLiteral("3 < 4 & 5 sind Zahlen") << xml
                                                     << QStringList{"3", "4", "&", "5", "sind", "Zahlen"};
    QTest::newRow("tag-like plain text") << QStringLiteral("x<y und y>z") << int(SVSFlagsAsync)
                                         << QStringList{"x", "y", "und", "y", "z"};
    QTest::newRow("tag-like text with the markup flag") << QStringLiteral("x<y und y>z") << xml
                                                       << QStringList{"x", "y", "und", "y", "z"};
    QTest::newRow("spelled") << QStringLiteral("<spell>ABC</spell> fertig") << xml << QStringList{"fertig"};
    QTest::newRow("markup spoken as text") << QStringLiteral("<b>fett</b>") << int(SVSFlagsAsync | SVSFIsNotXML)
                                           << QStringList{"fett"};
}

// Every Word event lands on the characters of a word of the string passed
// to Speak, in order; the listed words all come.
void TestSpeechVoice::wordPositions()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QStringList, words);
    SpVoice voice;
    // The fastest rate shortens the run; positions don't depend on speed.
    voice.setRate(10);
    SpeechRecorder rec(&voice);
    QVERIFY(!speakToFile(voice, text, flags).isEmpty());
    QVERIFY(rec.waitForEnds(1));
    const QStringList spoken = spokenWords(text, rec);
    // Carries on from word to word and is never set back, so the listed words must appear in this
    // order. With 3, < and 4 spoken and 3 and 4 listed, the 3 matches at index 0, the search
    // resumes at 1, passes over < and matches 4 at index 2.
    int at = 0;
    for (const QString &w : words) {
        bool found = false;
        for (; at < spoken.size() && !found; ++at)
            found = spoken.at(at).contains(w) || (w.size() == 1 && spoken.at(at).contains(w));
        QVERIFY2(found, qPrintable(QStringLiteral("%1 missing from %2").arg(w, spoken.join(QLatin1Char('|')))));
    }
    // Nothing lands on markup.
    for (const QString &s : spoken)
        QVERIFY2(!s.contains(QLatin1Char('<')) || !(flags & SVSFIsXML) || text.startsWith(QLatin1Char('3')) || s == QLatin1String("<"),
                 qPrintable(s));
}

void TestSpeechVoice::markupSwitchesVoiceAndReportsBookmarks()
{
    SpVoice voice;
    voice.setRate(10);
    SpeechRecorder rec(&voice);
    const QString text = QStringLiteral("Eins <voice required=\"Gender=Female\">zwei <bookmark mark=\"7\"/>drei</voice> vier");
    QVERIFY(!speakToFile(voice, text, SVSFlagsAsync | SVSFIsXML).isEmpty());
    QVERIFY(rec.waitForEnds(1));
    const QStringList e = rec.events.filter(QRegularExpression("^(VoiceChange|Bookmark|Word)"));
    QCOMPARE(spokenWords(text, rec), (QStringList{"Eins", "zwei", "drei", "vier"}));
    const int change = rec.events.indexOf(QRegularExpression("^VoiceChange de\\+.*"));
    QVERIFY2(change > 0, qPrintable(rec.events.join(',')));
    QVERIFY2(rec.events.indexOf("VoiceChange de", change + 1) > change, qPrintable(rec.events.join(',')));
    QVERIFY(rec.events.contains("Bookmark 7"));
    // The voice's own setting is untouched by markup.
    QCOMPARE(voice.Voice().Id(), QStringLiteral("de"));
}

// Each row pairs a format type with the header values the written file must show, so a wrong
// mapping from type to rate, channels or width is caught.
void TestSpeechVoice::fileStreamFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("subtype");
    // WAV stores 8-bit samples unsigned, so U8 and not S8 is expected.
    QTest::newRow("8kHz 8Bit Mono") << 4 << 8000 << 1 << int(SF_FORMAT_PCM_U8);
    QTest::newRow("11kHz 16Bit Stereo") << 11 << 11025 << 2 << int(SF_FORMAT_PCM_16);
    QTest::newRow("22kHz 16Bit Mono") << 22 << 22050 << 1 << int(SF_FORMAT_PCM_16);
    QTest::newRow("44kHz 8Bit Stereo") << 33 << 44100 << 2 << int(SF_FORMAT_PCM_U8);
    QTest::newRow("48kHz 16Bit Stereo") << 39 << 48000 << 2 << int(SF_FORMAT_PCM_16);
}

void TestSpeechVoice::fileStreamFormats()
{
    QFETCH(int, type);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, subtype);
    SpVoice voice;
    const QString path = speakToFile(voice, QStringLiteral("Ein kurzer Satz für die Datei."), SVSFlagsAsync, type);
    QVERIFY(!path.isEmpty());
    // Frames divided by rate give seconds, so limits built from the rate hold for every row: from
    // 1 to 4 s means 22050 to 88200 frames at 22.05 kHz and 8000 to 32000 at 8 kHz.
    const WaveInfo w = readWave(path);
    QCOMPARE(w.rate, rate);
    QCOMPARE(w.channels, channels);
    QCOMPARE(w.subtype, subtype);
    // The same speech lasts the same whatever the rate: about 2 s here.
    QVERIFY2(w.frames > rate && w.frames < 4 * rate, qPrintable(QString::number(w.frames)));
    // A correct header over silence would pass the checks above, so the samples must also be loud.
    QVERIFY(w.peak > 3000);
    // After the file the voice speaks to its audio output again.
    QVERIFY(voice.AudioOutputStream() != nullptr);
    QVERIFY(!qobject_cast<SpFileStream *>(voice.AudioOutputStream()));
}

// Speaks one sentence under changing settings into files of one format, so frame counts compare
// directly as durations and peaks as loudness. One setting is changed at a time, and the rate is
// back at 0 before the volume is touched.
void TestSpeechVoice::rateAndVolumeScaleTheAudio()
{
    const QString text = QStringLiteral("Dieser Satz wird mit verschiedenen Geschwindigkeiten gesprochen.");
    SpVoice voice;
    voice.setRate(10);
    // Flags of 0 make Speak synchronous, so the file is complete before the next setting changes.
    const WaveInfo fast = readWave(speakToFile(voice, text, 0));
    voice.setRate(-10);
    const WaveInfo slow = readWave(speakToFile(voice, text, 0));
    voice.setRate(0);
    const WaveInfo normal = readWave(speakToFile(voice, text, 0));
    voice.setVolume(50);
    const WaveInfo half = readWave(speakToFile(voice, text, 0));
    voice.setVolume(0);
    const WaveInfo mute = readWave(speakToFile(voice, text, 0));
    voice.setVolume(100);
    // A second recording at full volume, made after the quieter ones, so that the half volume can
    // be held against the average of both.
    const WaveInfo again = readWave(speakToFile(voice, text, 0));
    const QString punctuated = QStringLiteral("Eins, zwei; drei!");
    // The reference for the next recording, which differs only in the punctuation flag and has to
    // be more than a fifth longer.
    const WaveInfo quiet = readWave(speakToFile(voice, punctuated, 0));
    const WaveInfo spoken = readWave(speakToFile(voice, punctuated, SVSFNLPSpeakPunc));

    const double fastRatio = double(normal.frames) / fast.frames;
    const double slowRatio = double(slow.frames) / normal.frames;
    // Both ends of the scale should change the duration by about a factor of three; a normal
    // reading of 90000 frames would need a fast one of roughly 24300 to 39100.
    QVERIFY2(fastRatio > 2.3 && fastRatio < 3.7, qPrintable(QString::number(fastRatio)));
    QVERIFY2(slowRatio > 2.3 && slowRatio < 3.7, qPrintable(QString::number(slowRatio)));
    // The synthesizer's loudness drifts a little from call to call; the
    // voice's volume scales what it gives, linearly, down to silence.
    QVERIFY(std::abs(half.frames - normal.frames) < normal.frames / 50);
    // Half volume against the mean of the two full ones: peaks of 10000 and 10400 with a half of
    // 5100 give 10200 / 20400 = 0.5. The next line accepts 0.45 to 0.55.
    const double halfRatio = 2.0 * half.peak / (normal.peak + again.peak);
    QVERIFY2(std::abs(halfRatio - 0.5) < 0.05, qPrintable(QStringLiteral("%1 %2 %3").arg(normal.peak).arg(half.peak).arg(again.peak)));
    QCOMPARE(mute.peak, 0);
    // Spoken punctuation takes the place of the pauses after it and adds its names.
    QVERIFY2(spoken.frames > quiet.frames * 6 / 5, qPrintable(QStringLiteral("punctuation not spoken: %1 against %2 frames").arg(spoken.frames).arg(quiet.frames)));
}

void TestSpeechVoice::badInputNeverHangs()
{
    SpVoice voice;
    voice.setRate(10);
    {
        SpeechRecorder rec(&voice);
        QVERIFY(voice.Speak(QString(), SVSFlagsAsync) > 0);
        QVERIFY(rec.waitForEnds(1));
        QCOMPARE(rec.kinds(), (QStringList{"Start", "End"}));
    }
    {
        // NUL, controls, lone surrogates on both sides of a pair, a stray tag.
        QString nasty = QStringLiteral("Null\u0000Steuer\u0007 ") + QChar(0xD800) + QStringLiteral(" Wort ") + QChar(0xDC00)
                        + QStringLiteral("😀") + QChar(0xD83D) + QStringLiteral(" Ende <");
        SpeechRecorder rec(&voice);
        QVERIFY(!speakToFile(voice, nasty, SVSFlagsAsync | SVSFIsXML).isEmpty());
        QVERIFY(rec.waitForEnds(1));
        QVERIFY(spokenWords(nasty, rec).contains(QStringLiteral("Wort")));
        QVERIFY(spokenWords(nasty, rec).contains(QStringLiteral("Ende")));
    }
    {
        // A huge text is queued and read from its start, and a purge drops
        // it: its stream never ends, the empty one that purged it does.
        // (How quickly both return is bench_speech_skip's.)
        QString huge;
        while (huge.size() < 4'000'000)
            huge += QStringLiteral("Ein Satz von vielen, immer wieder. ");
        SpeechRecorder rec(&voice);
        QVERIFY(voice.Speak(huge, SVSFlagsAsync | SVSFIsXML) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() >= 1, 10000);
        QCOMPARE(rec.words.first(), qMakePair(0, 3));
        QVERIFY(voice.Speak(QString(), SVSFPurgeBeforeSpeak) > 0);
        QVERIFY(rec.waitForEnds(1));
        const QString hugeStream = rec.events.first().section(QLatin1Char(' '), 1);
        QVERIFY2(rec.events.first().startsWith(QLatin1String("Start ")) && !rec.events.contains(QStringLiteral("End ") + hugeStream)
                     && rec.kinds().last() == QLatin1String("End"),
                 qPrintable(rec.events.join(',')));
    }
    QVERIFY(voice.Speak(QStringLiteral("/no/such/file.wav"), SVSFlagsAsync | SVSFIsFilename) < 0);
}

void TestSpeechVoice::twoVoicesSpeakAtOnce()
{
    SpVoice a, b;
    const SpObjectTokens voices = a.GetVoices();
    for (int i = 0; i < voices.Count(); ++i)
        if (voices.Item(i).Id() == QStringLiteral("en"))
            b.setVoice(voices.Item(i));
    b.setRate(5);
    // One recorder per voice keeps the times apart for the overlap check. Two spans overlap when
    // each begins before the other ends: 0 to 3000 and 100 to 3200 pass, while 0 to 3000 and 3100
    // to 6000 fail.
    SpeechRecorder ra(&a), rb(&b);
    const QString ta = QStringLiteral("Das erste Fenster liest diesen deutschen Satz vor.");
    const QString tb = QStringLiteral("The second window reads this English sentence aloud.");
    // Both calls are asynchronous; a synchronous first one would let the second voice start only
    // after the first had finished.
    QVERIFY(a.Speak(ta, SVSFlagsAsync) > 0);
    QVERIFY(b.Speak(tb, SVSFlagsAsync) > 0);
    QVERIFY(ra.waitForEnds(1));
    QVERIFY(rb.waitForEnds(1));
    QCOMPARE(spokenWords(ta, ra).size(), 8);
    QCOMPARE(spokenWords(tb, rb).first(), QStringLiteral("The"));
    QCOMPARE(spokenWords(tb, rb).last(), QStringLiteral("aloud"));
    // Both played at the same time, not one after the other.
    QVERIFY(ra.times.first() < rb.times.last() && rb.times.first() < ra.times.last());
}

void TestSpeechVoice::audioEventsFollowPlayback()
{
    SpVoice voice;
    QVERIFY(voice.GetAudioOutputs().Count() >= 1);
    voice.AudioOutputStream()->Format.Type = SAFT48kHz16BitStereo;
    voice.setAudioOutputStream(voice.AudioOutputStream());
    SpeechRecorder rec(&voice);
    const QString text = QStringLiteral("Eins zwei drei vier fünf.");
    QVERIFY(voice.Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML) > 0);
    QVERIFY(rec.events.isEmpty());   // nothing before Speak returned
    QVERIFY(rec.waitForEnds(1));
    QCOMPARE(rec.kinds().first(), QStringLiteral("Start"));
    QCOMPARE(rec.kinds().last(), QStringLiteral("End"));
    QCOMPARE(spokenWords(text, rec), (QStringList{"Eins", "zwei", "drei", "vier", "fünf"}));
    // Words come as they are heard, spread over the speech, not in a burst.
    // (QStringList::indexOf with an expression wants it to match a whole
    // entry: the first word's event is looked for by its prefix.)
    const auto first = std::find_if(rec.events.cbegin(), rec.events.cend(),
                                    [](const QString &e) { return e.startsWith(QLatin1String("Word ")); });
    QVERIFY2(first != rec.events.cend(), qPrintable(rec.events.join(',')));
    const qint64 spread = rec.times.last() - rec.times.at(first - rec.events.cbegin());
    QVERIFY2(spread > 1000, qPrintable(QString::number(spread)));
}

void TestSpeechVoice::purgeSilencesAtOnce()
{
    MonitorRecorder monitor;
    QVERIFY(monitor.start());
    SpVoice voice;
    SpeechRecorder rec(&voice);
    QVERIFY(voice.Speak(QStringLiteral("Dies ist ein langer Text, der nicht zu Ende gesprochen wird, weil er abgebrochen wird."),
                        SVSFlagsAsync)
            > 0);
    QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() >= 2, 10000);
    QTest::qWait(300);
    const qint64 speaking = monitor.samples();
    QVERIFY2(monitor.peak(speaking - MonitorRecorder::Rate / 4, speaking) > 1000, "nothing heard while speaking");
    const int words = rec.words.size();
    QVERIFY(voice.Speak(QString(), SVSFPurgeBeforeSpeak) > 0);
    // Silent from well within what the text still had to say (about four
    // seconds) on; how soon it falls silent is bench_speech_skip's.
    QTest::qWait(1000);
    const qint64 purged = monitor.samples();
    QTest::qWait(500);
    QVERIFY2(monitor.peak(purged, monitor.samples()) < 50, qPrintable(QString::number(monitor.peak(purged, monitor.samples()))));
    // The purged stream's events are gone; the empty stream still starts and ends.
    QCOMPARE(rec.words.size(), words);
    QVERIFY(rec.events.contains("Start 2") && rec.events.contains("End 2"));
    QVERIFY(!rec.events.contains("End 1"));
}

void TestSpeechVoice::pauseHoldsAudioAndEvents()
{
    MonitorRecorder monitor;
    QVERIFY(monitor.start());
    SpVoice voice;
    voice.setRate(3);
    SpeechRecorder rec(&voice);
    const QString text = QStringLiteral("Eins zwei drei vier fünf sechs sieben acht neun zehn.");
    QVERIFY(voice.Speak(text, SVSFlagsAsync) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() >= 2, 10000);
    QVERIFY(voice.Pause());
    // Held from a moment after the pause on, while the eight words left
    // would be heard; how soon it falls silent is bench_speech_skip's.
    QTest::qWait(500);
    const int words = rec.words.size();
    const qint64 paused = monitor.samples();
    QTest::qWait(600);
    QCOMPARE(rec.words.size(), words);
    QVERIFY2(monitor.peak(paused, monitor.samples()) < 50, "audio went on while paused");
    QVERIFY(voice.Resume());
    QVERIFY(rec.waitForEnds(1));
    // Every word exactly once, in order: nothing lost or repeated.
    QCOMPARE(spokenWords(text, rec),
             (QStringList{"Eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn"}));
    // Pausing while idle holds the next speech until Resume.
    QVERIFY(voice.Pause());
    QVERIFY(voice.Speak(QStringLiteral("Später."), SVSFlagsAsync) > 0);
    QTest::qWait(400);
    QCOMPARE(rec.ends, 1);
    QVERIFY(voice.Resume());
    QVERIFY(rec.waitForEnds(2));
}

void TestSpeechVoice::waveFilePlaysThroughTheVoice()
{
    SpVoice voice;
    // The recording is finished and the voice is back on its own output when this returns, so the
    // file can be played aloud below.
    const QString wav = speakToFile(voice, QStringLiteral("Eine Stimmdatei."), 0, 12);   // 12 kHz 8-bit mono
    QVERIFY(!wav.isEmpty());
    MonitorRecorder monitor;
    QVERIFY(monitor.start());
    SpeechRecorder rec(&voice);
    // Only what is recorded from here on counts, so the peak has to come from the wave file.
    const qint64 before = monitor.samples();
    QVERIFY(voice.Speak(wav, SVSFlagsAsync | SVSFIsFilename) > 0);
    QVERIFY(rec.waitForEnds(1));
    // A wave file carries no text, so there are no word events between start and end.
    QCOMPARE(rec.kinds(), (QStringList{"Start", "End"}));
    QVERIFY(monitor.peak(before, monitor.samples()) > 1000);

    // No wave file: an error to the caller, no events.
    QFile text(m_dir.filePath(QStringLiteral("kein.wav")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Das ist Text, keine Wellenform.");
    text.close();
    QVERIFY(voice.Speak(text.fileName(), SVSFlagsAsync | SVSFIsFilename) < 0);
    QVERIFY(voice.Speak(m_dir.filePath(QStringLiteral("fehlt.wav")), SVSFlagsAsync | SVSFIsFilename) < 0);
    // Events could arrive late, so the refused calls get a moment before the count is checked; the
    // 2 are the start and end of the file that played.
    QTest::qWait(100);
    QCOMPARE(rec.events.size(), 2);
}

void TestSpeechVoice::skipJumpsToALaterSentence()
{
    SpVoice voice;
    voice.setRate(6);
    SpeechRecorder rec(&voice);
    const QString text = QStringLiteral("Der erste Satz ist lang genug, damit er nicht zu Ende gesprochen wird. "
                                        "Der zweite Satz wird ebenfalls übersprungen, auch er ist lang genug. "
                                        "Der dritte Satz wird ganz gesprochen.");
    QVERIFY(voice.Speak(text, SVSFlagsAsync) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() >= 1, 10000);
    QCOMPARE(voice.Skip(QStringLiteral("Sentence"), 2), 2);
    QVERIFY(rec.waitForEnds(1));
    const QStringList words = spokenWords(text, rec);
    // The third sentence whole (six words) after at most two of the first.
    QVERIFY2(words.size() >= 6 && words.size() <= 8 && words.endsWith(QStringLiteral("gesprochen")), qPrintable(words.join('|')));
    QCOMPARE(rec.words.at(words.size() - 6).first, text.indexOf(QStringLiteral("Der dritte")));
    QCOMPARE(rec.events.count(QStringLiteral("Start 1")), 1);
    QCOMPARE(voice.Skip(QStringLiteral("Word"), 1), -1);
}

namespace {
// The silent gaps longer than 100 ms inside a 22 kHz mono WAV, in ms.
QList<int> gapsOf(const QString &path)
{
    // A file that can't be opened gives an empty list, just as one without gaps does.
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QList<int> gaps;
    if (!f)
        return gaps;
    QVector<short> s(info.frames * info.channels);
    sf_readf_short(f, s.data(), info.frames);
    sf_close(f);
    // The first and last loud frames bound the search, so silence before and after the speech
    // isn't taken for a pause.
    qint64 first = -1, last = -1, run = 0;
    for (qint64 i = 0; i < info.frames; ++i)
        if (std::abs(int(s[i * info.channels])) > 300) {
            if (first < 0)
                first = i;
            last = i;
        }
    // In a wholly silent file first stays -1, and the second condition keeps the loop from reading
    // at a negative index.
    for (qint64 i = first; i <= last && first >= 0; ++i) {
        // Looks at the first channel only and counts anything up to 300 as silence.
        if (std::abs(int(s[i * info.channels])) <= 300) {
            ++run;
        } else {
            // A run is judged when a loud sample ends it, and as the last frame visited is loud,
            // none stays open. At 22050 Hz, 6615 quiet samples give 6615 * 1000 / 22050 = 300 ms,
            // while 2205 give exactly 100 and are left out.
            if (run * 1000 / info.samplerate > 100)
                gaps << int(run * 1000 / info.samplerate);
            run = 0;
        }
    }
    return gaps;
}
}

void TestSpeechVoice::sentenceAndParagraphPausesSurvive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    // Each sentence long enough to be a piece of its own.
    QTest::newRow("plain") << QStringLiteral(
        "Der erste Satz ist so lang, dass er ein eigenes Stück für die Sprachausgabe wird. "
        "Der zweite Satz ist ebenso lang und endet hier am Ende des ersten Absatzes.\n\n"
        "Der dritte Satz beginnt einen neuen Absatz und ist ebenfalls lang genug dafür.") << int(SVSFIsNotXML);
    // Marked-up pieces end after every second sentence: the first at a
    // paragraph's end, the second at a sentence's; the other pauses lie
    // inside a piece.
    QTest::newRow("marked up") << QStringLiteral(
        "<bookmark mark=\"0\"/>Am frühen Morgen zogen die Nebel langsam über die stillen Felder am Rand des kleinen "
        "Dorfes hinweg und verschwanden erst, als die Sonne über den Hügeln im Osten aufging und die Wiesen in ein "
        "helles Licht tauchte. <bookmark mark=\"1\"/>Der alte Bauer stand schon lange vor dem Tor seines Hofes und "
        "schaute den Vögeln nach, die in großen Schwärmen nach Süden zogen, weil der Herbst in diesem Jahr viel früher "
        "als sonst in das Tal gekommen war.\n\n<bookmark mark=\"2\"/>Seine Frau brachte ihm eine Tasse heißen Kaffee "
        "aus der Küche und erzählte ihm von dem Brief der Tochter, die seit vielen Jahren in der großen Stadt am Meer "
        "lebte und nun endlich wieder zu Besuch kommen wollte. <bookmark mark=\"3\"/>Beide freuten sich sehr auf "
        "diesen Besuch und begannen noch am selben Tag, das kleine Zimmer unter dem Dach herzurichten, in dem die "
        "Tochter als Kind so viele glückliche Sommer mit ihren Büchern verbracht hatte. <bookmark mark=\"4\"/>Am Abend "
        "saßen sie noch lange zusammen am warmen Ofen und sprachen über die alten Zeiten.") << int(SVSFIsXML);
}

void TestSpeechVoice::sentenceAndParagraphPausesSurvive()
{
    // The pauses after sentences and the longer ones at paragraphs' ends,
    // as the library gives them for the whole text (without its bookmarks).
    QFETCH(QString, text);
    QFETCH(int, flags);
    SpVoice voice;
    const QList<int> ours = gapsOf(speakToFile(voice, text, flags));
    const QString reference = m_dir.filePath(QStringLiteral("reference.wav"));
    QString bare = text;
    bare.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QProcess tool;
    tool.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), reference, bare});
    QVERIFY(tool.waitForFinished(30000));
    const QList<int> theirs = gapsOf(reference);
    // Above the comma pauses (under 200 ms).
    auto long_ = [](const QList<int> &g) {
        QList<int> out;
        std::copy_if(g.begin(), g.end(), std::back_inserter(out), [](int ms) { return ms > 250; });
        return out;
    };
    const QList<int> a = long_(ours), b = long_(theirs);
    auto join = [](const QList<int> &g) {
        QStringList s;
        for (int ms : g)
            s << QString::number(ms);
        return s.join('/');
    };
    const QString figures = QStringLiteral("ours %1, the library's %2").arg(join(a), join(b));
    QVERIFY2(a.size() == b.size() && b.size() >= 2, qPrintable(figures));
    for (int i = 0; i < a.size(); ++i)
        QVERIFY2(std::abs(a.at(i) - b.at(i)) <= b.at(i) / 5, qPrintable(figures));
}

namespace {
// Five sentences, each long enough to be a sentence of its own for the voice.
const QString FiveSentences = QStringLiteral(
    "Der erste Satz erzählt von einem langen Weg durch den dunklen Wald am Fluss. "
    "Der zweite Satz beschreibt die alte Mühle, die seit Jahren still am Ufer steht. "
    "Der dritte Satz nennt den Müller, der dort früher jeden Morgen das Korn mahlte. "
    "Der vierte Satz berichtet von dem Sturm, der im Herbst das große Rad zerbrach. "
    "Der fünfte Satz schließt die Geschichte, und dann ist die Vorlesung zu Ende.");

// The same five sentences as markup: an element around the second, one
// from the third into the fourth, a bookmark in the last.
QString markedUp()
{
    QString t = FiveSentences;
    t.replace(QStringLiteral("Der zweite"), QStringLiteral("<emph>Der zweite"))
        .replace(QStringLiteral("Ufer steht."), QStringLiteral("Ufer steht.</emph>"))
        .replace(QStringLiteral("Der dritte"), QStringLiteral("<volume level=\"90\">Der dritte"))
        .replace(QStringLiteral("Rad zerbrach."), QStringLiteral("Rad zerbrach.</volume>"))
        .replace(QStringLiteral("schließt"), QStringLiteral("<bookmark mark=\"m5\"/>schließt"));
    return QStringLiteral("<speak>") + t + QStringLiteral("</speak>");
}

qint32 sentenceStart(const QString &text, int n)   // 1-based
{
    static const char *starts[] = {"Der erste", "Der zweite", "Der dritte", "Der vierte", "Der fünfte"};
    return qint32(text.indexOf(QString::fromUtf8(starts[n - 1])));
}

QVector<qint16> samplesOf(const QString &path)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f || info.channels != 1)
        return {};
    QVector<qint16> s(info.frames);
    sf_readf_short(f, s.data(), info.frames);
    sf_close(f);
    return s;
}
} // namespace

QList<QVector<qint16>> TestSpeechVoice::sentenceSounds(bool markup)
{
    // The text from each sentence on, as it would be given to the voice
    // to start there, spoken to a 22 kHz mono file: the first second of
    // each sentence as it sounds.
    QList<QVector<qint16>> &sounds = m_sentenceSounds[markup];
    if (!sounds.isEmpty())
        return sounds;
    const QString text = markup ? markedUp() : FiveSentences;
    QStringList from;
    for (int n = 1; n <= 5; ++n)
        from << text.mid(sentenceStart(text, n));
    if (markup) {
        // The elements open at each sentence's start.
        from[0].prepend(QStringLiteral("<speak>"));
        from[1].prepend(QStringLiteral("<speak><emph>"));
        from[2].prepend(QStringLiteral("<speak><volume level=\"90\">"));
        from[3].prepend(QStringLiteral("<speak><volume level=\"90\">"));
        from[4].prepend(QStringLiteral("<speak>"));
    }
    SpVoice voice;
    voice.setRate(5);
    for (const QString &t : from)
        sounds << samplesOf(speakToFile(voice, t, markup ? SVSFIsXML : SVSFIsNotXML)).mid(0, MonitorRecorder::Rate);
    return sounds;
}

// Skips counted from the sentence being heard, checked by where the next
// Word event is: heardIn is the sentence heard when skipping, 0 for the
// next word expected is the reading's end.
void TestSpeechVoice::skipBothWays_data()
{
    QTest::addColumn<bool>("markup");
    QTest::addColumn<int>("heardIn");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("landsIn");
    for (const bool markup : {false, true}) {
        const char *kind = markup ? "marked-up: " : "plain: ";
        QTest::addRow("%sback at the first", kind) << markup << 1 << -1 << false << 1;
        QTest::addRow("%sagain the current", kind) << markup << 2 << 0 << false << 2;
        QTest::addRow("%sback 1 in the middle", kind) << markup << 3 << -1 << false << 2;
        QTest::addRow("%sforward 2", kind) << markup << 1 << 2 << false << 3;
        QTest::addRow("%sforward past the end", kind) << markup << 4 << 2 << false << 0;
        QTest::addRow("%swhile paused", kind) << markup << 2 << 1 << true << 3;
    }
    // Synthesized to its end while it is heard.
    QTest::newRow("marked-up: back from the last") << true << 5 << -1 << false << 4;
}

void TestSpeechVoice::skipBothWays()
{
    QFETCH(bool, markup);
    QFETCH(int, heardIn);
    QFETCH(int, count);
    QFETCH(bool, paused);
    QFETCH(int, landsIn);
    const QString text = markup ? markedUp() : FiveSentences;
    const QList<QVector<qint16>> sounds = sentenceSounds(markup);
    QCOMPARE(sounds.size(), 5);
    MonitorRecorder monitor;
    QVERIFY(monitor.start());
    SpVoice voice;
    voice.setRate(5);
    SpeechRecorder rec(&voice);
    QVERIFY(voice.Speak(text, SVSFlagsAsync | (markup ? SVSFIsXML : SVSFIsNotXML)) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!rec.words.isEmpty() && rec.words.last().first >= sentenceStart(text, heardIn), 20000);
    QVERIFY2(heardIn == 5 || rec.words.last().first < sentenceStart(text, heardIn + 1), "heard too late to test");
    if (paused) {
        QVERIFY(voice.Pause());
        QTest::qWait(100);
    }
    const qsizetype before = rec.words.size();
    const qsizetype eventsBefore = rec.events.size();
    // Where the monitor stands when the first word of the new place comes.
    qint64 firstWordHeard = -1;
    connect(&voice, &SpeechVoice::Word, this, [&](qint32, qint64, qint32, qint32) {
        if (firstWordHeard < 0 && rec.words.size() > before)
            firstWordHeard = monitor.samples();
    });
    qint64 endHeard = -1;
    connect(&voice, &SpeechVoice::EndStream, this, [&] { endHeard = monitor.samples(); });
    qint64 resumed = monitor.samples();
    voice.Skip(QStringLiteral("Sentence"), count);
    if (paused) {
        // A paused skip stays paused at the new place.
        QTest::qWait(500);
        QCOMPARE(rec.words.size(), before);
        QVERIFY2(monitor.peak(monitor.samples() - MonitorRecorder::Rate / 4, monitor.samples()) < 50, "sound while paused");
        resumed = monitor.samples();
        QVERIFY(voice.Resume());
    }
    if (landsIn == 0) {
        QVERIFY(rec.waitForEnds(1));
        QCOMPARE(rec.words.size(), before);
        QCOMPARE(rec.events.count(QStringLiteral("End 1")), 1);
        // The sound stops with the skip: nothing is heard once the end is
        // reported, where the rest of the text would still be playing. The
        // recorder hands on what the sink played a few milliseconds late:
        // its first 50 ms after the end may still hold the sound before it.
        const qint64 ended = endHeard + MonitorRecorder::Rate / 20;
        QTRY_VERIFY_WITH_TIMEOUT(monitor.samples() > ended + MonitorRecorder::Rate / 2, 10000);
        QVERIFY2(monitor.peak(ended, ended + MonitorRecorder::Rate / 2) < 50, "sound after the end");
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() > before, 10000);
    QCOMPARE(rec.words.at(before).first, sentenceStart(text, landsIn));
    // By the sound: what follows the skip is the new place's sentence. Of
    // the five sentences' first seconds, its own fits best, as the same
    // sound (the same bands; playback shifts the waveform's phase), and
    // clearly better than any other (they share words, so the others fit
    // in part). What is compared runs from the skip until the first word's
    // event and its sound are well past, however late a loaded machine
    // lets them come: the following sentence is not reached by then.
    // How promptly the sound and the event come is bench_speech_skip's.
    const qint64 heardUntil = firstWordHeard + 3 * MonitorRecorder::Rate / 2;
    QTRY_VERIFY_WITH_TIMEOUT(monitor.samples() > heardUntil, 20000);
    const SoundMatch::Bands heard = SoundMatch::bands(monitor.range(resumed, heardUntil), MonitorRecorder::Rate);
    QList<QPair<qsizetype, double>> fits;
    QString figures;
    for (const QVector<qint16> &sound : sounds) {
        fits << SoundMatch::bestFit(heard, SoundMatch::bands(sound, MonitorRecorder::Rate));
        figures += QStringLiteral(" %1 at %2 ms;").arg(fits.last().second, 0, 'f', 2).arg(fits.last().first * 10);
    }
    const auto best = std::max_element(fits.begin(), fits.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    double runnerUp = 0;
    for (auto it = fits.begin(); it != fits.end(); ++it)
        if (it != best)
            runnerUp = qMax(runnerUp, it->second);
    QVERIFY2(best - fits.begin() == landsIn - 1 && best->second > 0.7 && best->second > 1.5 * runnerUp,
             qPrintable(QStringLiteral("fits:") + figures));
    QCOMPARE(rec.events.count(QStringLiteral("Start 1")), 1);
    QVERIFY(!rec.events.contains(QStringLiteral("End 1")));
    if (markup && landsIn == 4) {
        // The bookmark in the last sentence is reported once it is reached again.
        QVERIFY(rec.waitForEnds(1));
        QCOMPARE(rec.events.mid(eventsBefore).count(QStringLiteral("Bookmark m5")), 1);
    }
}

// Gives the tests an event loop without a GUI, so they run without a display.
QTEST_GUILESS_MAIN(TestSpeechVoice)
#include "tst_speech_voice.moc"
