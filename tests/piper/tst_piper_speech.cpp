/*
 * Speaks through SpVoice with the Piper voice and checks three things: the events a SpeechRecorder
 * collects, the sound a MonitorRecorder picks up, and the wave files written. initTestCase() has
 * to come first, as it puts the voice and a damaged one into the voice folder and sets the id the
 * other tests choose the voice by. Tests that listen speak asynchronously and wait for words or
 * ends; those that write files go through speakToFile(), which speaks synchronously. Each test
 * makes its own SpVoice, so rate, pause and output do not carry over.
 */
#include "MonitorRecorder.h"
#include "PiperTestVoice.h"
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SpeechRecorder.h"
#include "WaveFacts.h"
#include "WarningRecorder.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sndfile.h>

#include <signal.h>

namespace {

// The words expected in the events: runs of letters, digits and underscores, without punctuation,
// so "lazy dog. It" gives lazy, dog, It. An apostrophe would split a word in two, so texts
// compared this way should have none.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\w+"));
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}


const QString kText = QStringLiteral("The quick brown fox jumps over the lazy dog. It was a sunny day in the park.");

} // namespace

// Reading with a Piper voice: listed after espeak-ng's voices, heard on
// the sound server with its words highlighted in order, written to files,
// and stopped, skipped and paused as espeak-ng's voices are.
class TestPiperSpeech : public QObject
{
    Q_OBJECT
private:
    // Installed over the test library's own message handler.
    std::unique_ptr<WarningRecorder> m_warnings;

private slots:
    void initTestCase()
    {
        // Comes before the first SpVoice, so that the warning about the damaged voice is caught
        // when the voices are listed.
        m_warnings = std::make_unique<WarningRecorder>();
        QString message;
        const PiperTestVoice::Result fetched = PiperTestVoice::fetch(&message, &m_model);
        if (fetched == PiperTestVoice::Unreachable)
            QSKIP(qPrintable(QStringLiteral("The Piper voice cannot be fetched, the model hub is not reachable: ") + message));
        QVERIFY2(fetched == PiperTestVoice::Ready, qPrintable(message));
        // A damaged voice beside it is left out; the good one still speaks.
        QFile damaged(QDir(PiperTestVoice::folder()).filePath(QStringLiteral("damaged.onnx")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        QFile real(m_model);
        QVERIFY(real.open(QIODevice::ReadOnly));
        // The first 100000 bytes of the real model with a complete .json beside them: the
        // description is in order and only the model itself is at fault. The real file is opened
        // for reading only, as it is a link into the user's cache.
        damaged.write(real.read(100000));
        damaged.close();
        QVERIFY(QFile::copy(m_model + QStringLiteral(".json"), damaged.fileName() + QStringLiteral(".json")));
        QVERIFY(m_dir.isValid());
        // absoluteFilePath() does not follow links, so the id names the link in the voice folder
        // and not the file in the cache.
        m_voiceId = QStringLiteral("piper:") + QFileInfo(m_model).absoluteFilePath();
    }

    void voiceIsListedAfterEspeakVoices()
    {
        SpVoice voice;
        const SpObjectTokens voices = voice.GetVoices();
        QVERIFY(voices.Count() > 100);
        // espeak-ng's first, as before: a stored index keeps its voice.
        QCOMPARE(voices.Item(0).GetDescription(0), QStringLiteral("Deutsch (de)"));
        const SpObjectToken last = voices.Item(voices.Count() - 1);
        QCOMPARE(last.Id(), m_voiceId);
        QCOMPARE(last.GetDescription(0), QStringLiteral("en_US-ljspeech-medium (Piper)"));
        // With the last one checked above, this shows that there is exactly one Piper voice and
        // that the damaged one is not listed.
        for (int i = 0; i < voices.Count() - 1; ++i)
            QVERIFY2(!voices.Item(i).Id().startsWith(QLatin1String("piper:")), qPrintable(voices.Item(i).Id()));
        // Exactly one warning: the damaged file is named, and not again for each listing.
        const QStringList warnings = WarningRecorder::warnings();
        QVERIFY2(warnings.filter(QRegularExpression(QStringLiteral("damaged\\.onnx left out: the model is damaged"))).size() == 1,
                 qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void readingIsHeardWithEveryWordInOrder()
    {
        MonitorRecorder monitor;
        QVERIFY(monitor.start());
        SpVoice voice;
        QVERIFY(voice.setVoice(SpObjectToken(m_voiceId, QString())));
        SpeechRecorder rec(&voice);
        QList<qint32> sentences;
        connect(&voice, &SpeechVoice::Sentence, this, [&](qint32, qint64, qint32 p, qint32) { sentences << p; });
        // Marks where this reading's sound begins, so the peak below leaves out whatever was
        // recorded earlier.
        const qint64 before = monitor.samples();
        QVERIFY(voice.Speak(kText, SVSFlagsAsync) > 0);
        QVERIFY(rec.waitForEnds(1, 60000));
        QCOMPARE(spokenWords(kText, rec), wordsOf(kText));
        // Sentence events carry the position in the text: 0, and 45 for "It was", after the 44
        // characters of the first sentence and a blank.
        QCOMPARE(sentences, (QList<qint32>{0, qint32(kText.indexOf(QLatin1String("It was")))}));
        // Each word shows while it is heard: the words come over the
        // seconds the speech lasts, not at once.
        const int first = rec.events.indexOf(QStringLiteral("Word 0 3"));
        QVERIFY(first >= 0);
        QVERIFY2(rec.times.last() - rec.times.at(first) > 2000, qPrintable(QString::number(rec.times.last() - rec.times.at(first))));
        // Gives the last of the sound a moment to reach the monitor before its peak is taken.
        QTest::qWait(300);
        QVERIFY2(monitor.peak(before, monitor.samples()) > 3000, "nothing heard");
    }

    // The program reads its text as markup: tags are not spoken, entities
    // are, and every word is still highlighted where it stands.
    void markupIsReadWithItsWords()
    {
        SpVoice voice;
        QVERIFY(voice.setVoice(SpObjectToken(m_voiceId, QString())));
        SpeechRecorder rec(&voice);
        // Positions have to count in the text with its markup: "very" stands at 27 here, but would
        // be at 17 with the tag gone and the entity read as one character.
        const QString text = QStringLiteral("Fish &amp; chips are <emph>very</emph> good. Tom &lt; Ann, said the sign.");
        const WaveInfo w = readWave(speakToFile(voice, text, SAFT22kHz16BitMono, QStringLiteral("wav"), SVSFIsXML));
        QVERIFY2(w.seconds() > 2 && w.seconds() < 8, qPrintable(QString::number(w.seconds())));
        // Written out by hand, because wordsOf() would also find amp, emph and lt in the markup.
        QCOMPARE(spokenWords(text, rec), (QStringList{"Fish", "chips", "are", "very", "good", "Tom", "Ann", "said", "the", "sign"}));
    }

    void waveFilesHaveTheSpeech_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        // The last two columns are what the finished file has to report; the suffix goes into the
        // file's name. 48 kHz stereo comes twice, as WAV and as FLAC.
        QTest::newRow("22 kHz mono WAV") << int(SAFT22kHz16BitMono) << "wav" << 22050 << 1;
        QTest::newRow("48 kHz stereo WAV") << int(SAFT48kHz16BitStereo) << "wav" << 48000 << 2;
        QTest::newRow("8 kHz 8-bit WAV") << int(SAFT8kHz8BitMono) << "wav" << 8000 << 1;
        QTest::newRow("48 kHz FLAC") << int(SAFT48kHz16BitStereo) << "flac" << 48000 << 2;
    }

    void waveFilesHaveTheSpeech()
    {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        QFETCH(int, rate);
        QFETCH(int, channels);
        SpVoice voice;
        QVERIFY(voice.setVoice(SpObjectToken(m_voiceId, QString())));
        SpeechRecorder rec(&voice);
        // Spoken without the asynchronous flag, so the file is complete when it is read. The
        // limits below come to about 2.7 and 8 seconds.
        const WaveInfo w = readWave(speakToFile(voice, kText, format, suffix));
        QCOMPARE(w.rate, rate);
        QCOMPARE(w.channels, channels);
        // Sixteen words at a reader's pace: two words a second at the most,
        // six at the least.
        QVERIFY2(w.seconds() > 16 / 6.0 && w.seconds() < 16 / 2.0, qPrintable(QString::number(w.seconds())));
        // The largest 8-bit sample is 127 and the largest 16-bit one 32767, so 40 and 8000 ask for
        // about a third and a quarter of full scale.
        QVERIFY2(w.peak > (format == SAFT8kHz8BitMono ? 40 : 8000), qPrintable(QString::number(w.peak)));
        QCOMPARE(spokenWords(kText, rec), wordsOf(kText));
    }

    void rateChangesTheModelsPace()
    {
        SpVoice voice;
        QVERIFY(voice.setVoice(SpObjectToken(m_voiceId, QString())));
        // The measure for the other two. The limits leave room below the nominal 1.7: with 5
        // seconds here, rate 5 has to stay under 3.6 seconds and rate -5 has to take more than 7.
        const double normal = readWave(speakToFile(voice, kText, SAFT22kHz16BitMono, QStringLiteral("wav"))).seconds();
        QVERIFY(voice.setRate(5));
        const double fast = readWave(speakToFile(voice, kText, SAFT22kHz16BitMono, QStringLiteral("wav"))).seconds();
        QVERIFY(voice.setRate(-5));
        const double slow = readWave(speakToFile(voice, kText, SAFT22kHz16BitMono, QStringLiteral("wav"))).seconds();
        // Rate 5 is 3^0.5 = 1.7 times the speed, -5 the inverse.
        QVERIFY2(fast < normal / 1.4 && slow > normal * 1.4,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(fast).arg(normal).arg(slow)));
    }

    void stopSilencesAtOnce()
    {
        MonitorRecorder monitor;
        QVERIFY(monitor.start());
        SpVoice voice;
        QVERIFY(voice.setVoice(SpObjectToken(m_voiceId, QString())));
        SpeechRecorder rec(&voice);
        // The text twice over, so that plenty is still unspoken when the stop comes after two
        // words.
        QVERIFY(voice.Speak(kText + QLatin1Char(' ') + kText, SVSFlagsAsync) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() >= 2, 30000);
        const int words = rec.words.size();
        // An empty text with the purge flag is the stop: it drops what is being read and adds
        // nothing to say. The voice must be free as soon as the call returns.
        QVERIFY(voice.Speak(QString(), SVSFPurgeBeforeSpeak) > 0);
        QVERIFY(!voice.isBusy());
        // Sound already handed to the sound server may still run out; silence is measured only
        // after this half second.
        QTest::qWait(500);
        const qint64 stopped = monitor.samples();
        QTest::qWait(1000);
        QVERIFY2(monitor.peak(stopped, monitor.samples()) < 50, qPrintable(QString::number(monitor.peak(stopped, monitor.samples()))));
        // No word event may come late, after the stop. The stopped reading does end, once, but
        // without the "End 1" that a reading spoken through gives.
        QCOMPARE(rec.words.size(), words);
        QVERIFY(!rec.events.contains("End 1"));
        // And the voice reads again at once.
        QCOMPARE(rec.ends, 1);
        QVERIFY(voice.Speak(QStringLiteral("Again."), SVSFlagsAsync) > 0);
        QVERIFY(rec.waitForEnds(2, 30000));
        // Position 0 and length 5 are "Again": positions count in the new text.
        QCOMPARE(rec.words.constLast(), qMakePair(0, 5));
    }

    void pauseAndSkipWorkAsWithEspeak()
    {
        SpVoice voice;
        QVERIFY(voice.setVoice(SpObjectToken(m_voiceId, QString())));
        SpeechRecorder rec(&voice);
        const QString text = QStringLiteral("This first sentence is long enough that it is never spoken to its end. "
                                            "The second sentence is spoken whole.");
        QVERIFY(voice.Speak(text, SVSFlagsAsync) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() >= 1, 30000);
        QVERIFY(voice.Pause());
        // Words already on their way may still arrive after Pause(); the count is taken after that
        // and must then stand still.
        QTest::qWait(400);
        const int held = rec.words.size();
        QTest::qWait(800);
        QCOMPARE(rec.words.size(), held);
        // Skipping works while the voice is paused and returns the number of sentences skipped.
        QCOMPARE(voice.Skip(QStringLiteral("Sentence"), 1), 1);
        QVERIFY(voice.Resume());
        QVERIFY(rec.waitForEnds(1, 60000));
        const QStringList words = spokenWords(text, rec);
        // The first sentence has 14 words and the second 6. All 6 must come, and fewer than 12 in
        // total means that at most 5 of the first were heard; without the skip there would be 20.
        QVERIFY2(words.size() >= 6 && words.size() < 12, qPrintable(words.join(QLatin1Char('|'))));
        QCOMPARE(words.mid(words.size() - 6), wordsOf(QStringLiteral("The second sentence is spoken whole.")));
    }

    // The helper process killed in the middle of a reading (out of
    // memory, say): the sentence it was on is lost, the program goes on
    // and the next sentences come from a new one.
    void readingGoesOnWhenTheHelperDies()
    {
        SpVoice voice;
        QVERIFY(voice.setVoice(SpObjectToken(m_voiceId, QString())));
        SpeechRecorder rec(&voice);
        // Sentences long enough to go to the synthesizer one at a time.
        const QString text = QStringLiteral("The first sentence is spoken while the helper is still there to speak it. "
                                            "The second sentence may be lost when the helper goes away in the middle. "
                                            "The third sentence comes from a new helper that is started for it. "
                                            "And the fourth one comes from that new helper as well.");
        QVERIFY(voice.Speak(text, SVSFlagsAsync) > 0);
        // Waits for a first word, so the helper is killed while a reading is under way.
        QTRY_VERIFY_WITH_TIMEOUT(rec.words.size() >= 1, 30000);
        const QList<qint64> helpers = helperProcesses();
        QCOMPARE(helpers.size(), 1);
        QVERIFY(::kill(pid_t(helpers.first()), SIGKILL) == 0);
        QVERIFY(rec.waitForEnds(1, 60000));
        // The reading still counts as spoken through, although a sentence may be missing from it.
        QVERIFY(rec.events.contains(QStringLiteral("End 1")));
        const QStringList words = spokenWords(text, rec);
        const QStringList last = wordsOf(QStringLiteral("And the fourth one comes from that new helper as well."));
        // Only the fourth sentence is compared: which words before it are lost depends on the
        // moment of the kill.
        QVERIFY2(words.mid(words.size() - last.size()) == last, qPrintable(words.join(QLatin1Char('|'))));
        // One helper again, and with another process id, so it was started anew.
        QTRY_COMPARE(helperProcesses().size(), 1);
        QVERIFY(helperProcesses().first() != helpers.first());

        // Gone while idle: the next reading finds out, and loses nothing.
        QVERIFY(::kill(pid_t(helperProcesses().first()), SIGKILL) == 0);
        // Waits until the helper is really gone, so the next Speak() meets a voice without one.
        QTRY_COMPARE(helperProcesses().size(), 0);
        // Only the words are cleared, so the next comparison sees the second text alone; the ends
        // go on counting, hence the wait for 2.
        rec.words.clear();
        const QString again = QStringLiteral("Nothing of this is lost.");
        QVERIFY(voice.Speak(again, SVSFlagsAsync) > 0);
        QVERIFY(rec.waitForEnds(2, 60000));
        QCOMPARE(spokenWords(again, rec), wordsOf(again));
    }

private:
    // The Piper helpers this process started.
    static QList<qint64> helperProcesses()
    {
        QList<qint64> found;
        const QString self = QString::number(QCoreApplication::applicationPid());
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            // Entries of /proc that are not processes lack these files, and a process may be gone
            // since the listing; both are passed over.
            if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The second field is the program's name in brackets and may itself hold blanks or
            // brackets, so the split starts after the last bracket. "4242 (python3) S 4100 ..."
            // leaves "S" as the state and "4100" as the parent's id.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            // A killed helper stays in /proc as a zombie, state Z, until it is waited for, and
            // must not count as running. The script's name is looked for in the whole command
            // line, as the process itself is Python.
            if (fields.size() > 1 && fields.at(0) != "Z" && fields.at(1) == self.toLatin1()
                && cmdline.readAll().contains("vorlesa-piper.py"))
                found << entry.toLongLong();
        }
        return found;
    }

    // Speaks text into a new file and returns its path, or an empty string if opening, speaking or
    // closing fails. The flags must not include the asynchronous one: the file is closed right
    // after Speak() returns.
    QString speakToFile(SpVoice &voice, const QString &text, int type, const QString &suffix, qint32 flags = 0)
    {
        // The counter gives each file its own name, out1.wav, out2.wav and so on, so no call
        // overwrites an earlier one.
        const QString path = m_dir.filePath(QStringLiteral("out%1.%2").arg(++m_files).arg(suffix));
        SpFileStream file;
        file.Format.Type = type;
        if (!file.Open(path, SpFileStream::SSFMCreateForWrite, false))
            return QString();
        SpeechStream *before = voice.AudioOutputStream();
        if (!voice.setAudioOutputStream(&file) || voice.Speak(text, flags) < 0)
            return QString();
        // The former output is put back before the file is closed, so the voice no longer points
        // at it.
        voice.setAudioOutputStream(before);
        return file.Close() ? path : QString();
    }

    // Path of the link in the voice folder, filled in by PiperTestVoice::fetch().
    QString m_model;
    QString m_voiceId;
    QTemporaryDir m_dir;
    int m_files = 0;
};

// Needs an event loop for the voice's signals, but no window and so no display.
QTEST_GUILESS_MAIN(TestPiperSpeech)
#include "tst_piper_speech.moc"
