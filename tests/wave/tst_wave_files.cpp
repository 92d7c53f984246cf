#include "SmallDisk.h"
#include "WaveFixture.h"

#include "MonitorRecorder.h"
#include "SpVoice.h"
#include "SpeechOutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QProcess>
#include <QSlider>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

#include <espeak-ng/speak_lib.h>
#include <sndfile.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

const QString Speech = QStringLiteral(
    "Guten Morgen. Heute scheint die Sonne, und es ist warm.\n"
    "Wir gehen am Fluss spazieren und sehen den Booten zu. Am Abend kehren wir heim.");

struct Sound
{
    SF_INFO info{};
    std::vector<short> samples;   // interleaved
    bool ok = false;
    double seconds() const { return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0; }
};

Sound readSound(const QString &path)
{
    Sound s;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &s.info);
    if (!file)
        return s;
    s.samples.resize(size_t(s.info.frames) * size_t(s.info.channels));
    sf_readf_short(file, s.samples.data(), s.info.frames);
    sf_close(file);
    s.ok = true;
    return s;
}

// Pauses of a mono 22050 Hz rendering: silent runs of 100 ms and more
// between its first and last sound, as (start, length) in ms.
QList<QPair<int, int>> pauses(const std::vector<short> &samples, int rate)
{
    const int window = rate / 100;
    std::vector<bool> silent;
    for (size_t at = 0; at + size_t(window) <= samples.size(); at += size_t(window)) {
        int peak = 0;
        for (int i = 0; i < window; ++i)
            peak = std::max(peak, std::abs(int(samples[at + size_t(i)])));
        silent.push_back(peak < 400);
    }
    QList<QPair<int, int>> found;
    size_t first = 0, last = silent.size();
    while (first < last && silent[first])
        ++first;
    while (last > first && silent[last - 1])
        --last;
    for (size_t i = first; i < last;) {
        if (!silent[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < last && silent[j])
            ++j;
        if (j - i >= 10)
            found.append({int(i * 10), int((j - i) * 10)});
        i = j;
    }
    return found;
}

// The synthesizer's own rendering of a whole text, with its closing pause
// as the espeak-ng tool makes it, in a process of its own
// (espeak-ng's state is process-wide, and this one's belongs to the voices).
int rawEspeak(const char *voice, const char *textFile)
{
    QFile f(QString::fromLocal8Bit(textFile));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray text = f.readAll();
    static std::vector<short> samples;
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0)
        return 1;
    espeak_SetSynthCallback([](short *wav, int n, espeak_EVENT *) {
        if (wav && n > 0)
            samples.insert(samples.end(), wav, wav + n);
        return 0;
    });
    espeak_SetVoiceByName(voice);
    espeak_SetParameter(espeakRATE, 175, 0);
    espeak_SetParameter(espeakVOLUME, 100, 0);
    espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE,
                 nullptr, nullptr);
    std::fwrite(samples.data(), sizeof(short), samples.size(), stdout);
    return 0;
}

} // namespace

// Wave files through the real engine: the formats written, the speech they
// hold against the synthesizer's own, the output afterwards, and playing
// files through the voice, heard on the harness's null sink.
class TestWaveFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WaveFixture::clearStore();
        m_f.load(true);
        SpVoice::startEngine();
        QTRY_VERIFY_WITH_TIMEOUT(m_f.doc->Voice()->isReady(), 20000);
        // The engine's own speed, so its rendering compares.
        m_f.panel()->cpvSlider1()->setValue(0);
    }

    // Every format of the list gives a WAV file of exactly that format: PCM
    // in a plain 16-byte format chunk, at its rate, width and channels.
    void everyFormatIsWrittenExactly_data()
    {
        QTest::addColumn<QString>("format");
        for (int i = 0; i < m_f.panel()->FormatCB()->count(); ++i)
            QTest::newRow(qPrintable(m_f.panel()->FormatCB()->itemText(i))) << m_f.panel()->FormatCB()->itemText(i);
        QCOMPARE(m_f.panel()->FormatCB()->count(), 36);
    }
    void everyFormatIsWrittenExactly()
    {
        QFETCH(QString, format);
        const QString path = save(format, QStringLiteral("format.wav"), QStringLiteral("Guten Tag."));
        QCOMPARE(m_f.messages.size(), 1);
        const Sound sound = readSound(path);
        QVERIFY(sound.ok);
        const int rate = format.section(QLatin1String("kHz"), 0, 0).toInt();
        const int expectedRate = rate == 11 ? 11025 : rate == 22 ? 22050 : rate == 44 ? 44100 : rate * 1000;
        const bool eightBit = format.contains(QLatin1String(" 8Bit"));
        QCOMPARE(sound.info.format, SF_FORMAT_WAV | (eightBit ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
        QCOMPARE(sound.info.samplerate, expectedRate);
        QCOMPARE(sound.info.channels, format.endsWith(QLatin1String("Stereo")) ? 2 : 1);
        QVERIFY(sound.seconds() > 0.4 && sound.seconds() < 3);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(44);
        QCOMPARE(header.mid(12, 4), QByteArray("fmt "));
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 16), 16u);   // plain PCM chunk
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 20), quint16(1));
        QCOMPARE(header.mid(36, 4), QByteArray("data"));
    }

    // The file holds the speech as the synthesizer renders the whole text:
    // the same pauses (between sentences, at a comma, at a line break) and
    // the same length; and as the voice renders it for its audio output.
    void fileHoldsTheSynthesizersSpeech()
    {
        const Sound file = readSound(save(QStringLiteral("22kHz 16Bit Mono"), QStringLiteral("rede.wav"), Speech));
        QVERIFY(file.ok);
        const std::vector<short> raw = synthesizerRendering(Speech);
        QVERIFY(!raw.empty());
        const double rawSeconds = raw.size() / 22050.0;
        QVERIFY2(qAbs(file.seconds() / rawSeconds - 1) < 0.02,
                 qPrintable(QStringLiteral("file %1 s, synthesizer %2 s").arg(file.seconds()).arg(rawSeconds)));
        const auto filePauses = pauses(file.samples, 22050);
        const auto rawPauses = pauses(raw, 22050);
        QVERIFY2(filePauses.size() == rawPauses.size() && rawPauses.size() >= 4,
                 qPrintable(QStringLiteral("%1 pauses against %2").arg(filePauses.size()).arg(rawPauses.size())));
        for (int i = 0; i < rawPauses.size(); ++i) {
            QVERIFY2(qAbs(filePauses[i].first - rawPauses[i].first) <= 60 && qAbs(filePauses[i].second - rawPauses[i].second) <= 40,
                     qPrintable(QStringLiteral("pause %1: %2+%3 ms against %4+%5 ms").arg(i).arg(filePauses[i].first)
                                    .arg(filePauses[i].second).arg(rawPauses[i].first).arg(rawPauses[i].second)));
        }

        // Read aloud, the same text gives the audio output as many frames.
        SpeechVoice *voice = m_f.doc->Voice();
        auto *output = dynamic_cast<SpeechOutput *>(voice->AudioOutputStream());
        QVERIFY(output);
        const qint64 before = output->writtenFrames();
        m_f.text()->setSelStart(0);
        m_f.doc->SpeakBtn_Click();
        QTRY_VERIFY_WITH_TIMEOUT(m_f.reading()->isSpeaking(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_f.reading()->isSpeaking(), 30000);
        const qint64 heard = output->writtenFrames() - before;
        QVERIFY2(qAbs(double(heard) / file.info.frames - 1) < 0.005,
                 qPrintable(QStringLiteral("output %1 frames, file %2").arg(heard).arg(file.info.frames)));
    }

    // A name's extension chooses the container: each at the format's rate
    // and channels (Opus at its 48 kHz), as long as the WAV file.
    void compressedByExtension_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("subtype");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        struct Container { const char *ext; int major; int subtype16; int subtype8; };
        const Container containers[] = {
            {"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, SF_FORMAT_PCM_S8},
            {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, SF_FORMAT_VORBIS},
            {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, SF_FORMAT_OPUS},
            {"MP3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_MPEG_LAYER_III},
        };
        struct Format { const char *text; int rate; int channels; bool eightBit; };
        const Format formats[] = {{"22kHz 16Bit Mono", 22050, 1, false}, {"48kHz 16Bit Stereo", 48000, 2, false},
                                  {"11kHz 8Bit Stereo", 11025, 2, true}};
        for (const Container &c : containers)
            for (const Format &f : formats)
                QTest::addRow("%s %s", c.ext, f.text)
                    << f.text << c.ext << c.major << (f.eightBit ? c.subtype8 : c.subtype16)
                    << (QByteArray(c.ext) == "opus" ? 48000 : f.rate) << f.channels;
    }
    void compressedByExtension()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(int, major);
        QFETCH(int, subtype);
        QFETCH(int, rate);
        QFETCH(int, channels);
        const QString text = Speech.left(56);
        const Sound wav = readSound(save(format, QStringLiteral("vergleich.wav"), text));
        const Sound sound = readSound(save(format, QStringLiteral("rede.") + extension, text));
        QVERIFY(wav.ok);
        QVERIFY(sound.ok);
        QCOMPARE(m_f.messages.size(), 1);
        QCOMPARE(sound.info.format & SF_FORMAT_TYPEMASK, major);
        QCOMPARE(sound.info.format & SF_FORMAT_SUBMASK, subtype);
        QCOMPARE(sound.info.samplerate, rate);
        QCOMPARE(sound.info.channels, channels);
        QVERIFY2(qAbs(sound.seconds() / wav.seconds() - 1) < 0.02,
                 qPrintable(QStringLiteral("%1 s against the WAV's %2 s").arg(sound.seconds()).arg(wav.seconds())));
        // It is speech, not silence.
        int peak = 0;
        for (short v : sound.samples)
            peak = std::max(peak, std::abs(int(v)));
        QVERIFY2(peak > 2000, qPrintable(QString::number(peak)));
    }

    // The same text at the same settings gives the same file, byte for
    // byte, whatever was spoken before it: another text read aloud, another
    // file written.
    void sameTextGivesTheSameFile()
    {
        const auto bytes = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray first = bytes(save(QStringLiteral("48kHz 16Bit Stereo"), QStringLiteral("eins.wav"), Speech));
        QVERIFY(first.size() > 100'000);
        QCOMPARE(m_f.messages.size(), 1);
        m_f.text()->setText(QStringLiteral("Etwas ganz anderes, laut gelesen. Und noch ein Satz."));
        m_f.text()->setSelStart(0);
        m_f.doc->SpeakBtn_Click();
        QTRY_VERIFY_WITH_TIMEOUT(m_f.reading()->isSpeaking(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_f.reading()->isSpeaking(), 30000);
        save(QStringLiteral("48kHz 16Bit Stereo"), QStringLiteral("anders.wav"), Speech.mid(20));
        const QByteArray second = bytes(save(QStringLiteral("48kHz 16Bit Stereo"), QStringLiteral("zwei.wav"), Speech));
        QCOMPARE(second.size(), first.size());
        QVERIFY(second == first);
    }

    // The file's own synthesizer gone half-way (killed): the file is
    // written whole all the same, by the program's own synthesizer.
    void fileIsWholeWhenItsSynthesizerGoes()
    {
        // Minutes of speech: long enough to be under way at the first progress.
        QString text;
        for (int i = 0; i < 60; ++i)
            text += Speech + QLatin1Char('\n');
        const Sound reference = readSound(save(QStringLiteral("22kHz 16Bit Mono"), QStringLiteral("ganz.wav"), text));
        QVERIFY(reference.ok);
        int killed = 0;
        QMetaObject::Connection kill = connect(m_f.commands(), &WaveFileCommands::saveProgress, this, [&] {
            if (killed == 0)
                killed = killSynthesizers();
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("synthesizer of a file has stopped")));
        const Sound sound = readSound(save(QStringLiteral("22kHz 16Bit Mono"), QStringLiteral("rest.wav"), text));
        disconnect(kill);
        QCOMPARE(killed, 1);
        QCOMPARE(m_f.messages.size(), 1);
        QCOMPARE(m_f.messages[0].title, QStringLiteral("File Saved"));
        QVERIFY(sound.ok);
        QVERIFY2(qAbs(sound.seconds() / reference.seconds() - 1) < 0.02,
                 qPrintable(QStringLiteral("%1 s against %2 s").arg(sound.seconds()).arg(reference.seconds())));
    }

    // A disk that fills up during the save, in every container offered:
    // the save says so in German, no success is reported, and nothing of
    // the file is left (a file it was to replace stays as it was).
    void fullDiskFailsTheSave_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"rede.wav", "rede.flac", "rede.ogg", "rede.opus", "rede.mp3"})
            QTest::newRow(name) << name;
    }
    void fullDiskFailsTheSave()
    {
        QFETCH(QString, name);
        // Mounted only in the namespace the test entered at its start.
        if (!SmallDisk::enterPrivateMounts())
            QSKIP("needs a private mount namespace (root, or unprivileged user namespaces)");
        QTemporaryDir folder;
        SmallDisk disk(folder.path(), 16);
        QVERIFY2(disk.isMounted(), qPrintable(disk.skipMessage()));
        const QString path = disk.filePath(name);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alte Rede") == 9);
        old.close();
        QComboBox *formats = m_f.panel()->FormatCB();
        formats->setCurrentIndex(formats->findText(QStringLiteral("48kHz 16Bit Stereo")));
        m_f.text()->setText(Speech);
        m_f.text()->setSelStart(0);
        m_f.answers << path;
        m_f.messages.clear();
        m_f.host.statusBar.setStatusText(QStringLiteral("Bereit"));
        m_f.doc->SpeaktofileBtn_Click();
        QVERIFY(m_f.saveEnded());
        QCOMPARE(m_f.messages.size(), 1);
        QCOMPARE(m_f.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(m_f.messages[0].title, QStringLiteral("In Datei speichern"));
        QCOMPARE(m_f.messages[0].text, QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.\n"
                                                      "Auf dem Datenträger ist nicht genug Platz frei.").arg(path));
        QCOMPARE(m_f.host.statusBar.statusText(), QStringLiteral("Bereit"));
        QCOMPARE(disk.files(), QStringList{name});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("alte Rede"));
    }

    // After a save the window reads aloud on its audio output again, and
    // the saved file plays through the voice; a file that is no sound file
    // does not, and says so. "IsFilename" is unchecked afterwards either way.
    void outputAfterSaveAndPlayingFiles()
    {
        MonitorRecorder monitor;
        if (!monitor.start())
            QSKIP("needs the harness's sound server");
        const QString saved = save(QStringLiteral("48kHz 16Bit Stereo"), QStringLiteral("hoeren.wav"), Speech.left(40));
        QCOMPARE(m_f.messages.size(), 1);

        // The loudest sample heard while a command's speech runs; -1 when
        // it does not end.
        const auto heardDuring = [&](const std::function<void()> &command, bool speaks = true) {
            const qint64 from = monitor.samples();
            command();
            if (speaks && !QTest::qWaitFor([&] { return m_f.reading()->isSpeaking(); }, 3000))
                return -1;
            if (!QTest::qWaitFor([&] { return !m_f.reading()->isSpeaking(); }, 30000))
                return -1;
            QTest::qWait(300);
            return monitor.peak(from, monitor.samples());
        };
        m_f.text()->setSelStart(0);
        QVERIFY(heardDuring([&] { m_f.doc->SpeakBtn_Click(); }) > 1000);

        m_f.answers << saved;
        QVERIFY(heardDuring([&] { m_f.doc->Play_Click(); }) > 1000);
        QVERIFY(!m_f.isFilenameChecked());
        QCOMPARE(m_f.host.readingStates.last(), qMakePair(false, false));

        const QString notWave = m_f.file(QStringLiteral("brief.wav"));
        QFile text(notWave);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Lieber Hans, dies ist keine Wave-Datei.");
        text.close();
        m_f.answers << notWave;
        m_f.host.readingStates.clear();
        m_f.messages.clear();
        const int peak = heardDuring([&] { m_f.doc->Play_Click(); }, false);
        QVERIFY2(peak >= 0 && peak < 200, qPrintable(QString::number(peak)));
        QCOMPARE(m_f.messages.size(), 1);
        QCOMPARE(m_f.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(m_f.messages[0].text, QStringLiteral("Die Datei \"%1\" kann nicht wiedergegeben werden.\n"
                                                      "Sie ist keine Tondatei in einem bekannten Format.").arg(notWave));
        QVERIFY(!m_f.isFilenameChecked());
        QCOMPARE(m_f.host.readingStates, (QList<QPair<bool, bool>>{{false, false}}));
        // The next reading speaks text again.
        QVERIFY(heardDuring([&] { m_f.doc->SpeakBtn_Click(); }) > 1000);
    }

    // Every format the program writes plays back through the voice, as
    // loud as the speech it holds, and with no message.
    void playsEveryFormatItWrites_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"spielen.wav", "spielen.flac", "spielen.ogg", "spielen.opus", "spielen.mp3"})
            QTest::newRow(name) << name;
    }
    void playsEveryFormatItWrites()
    {
        QFETCH(QString, name);
        MonitorRecorder monitor;
        if (!monitor.start())
            QSKIP("needs the harness's sound server");
        const QString saved = save(QStringLiteral("22kHz 16Bit Mono"), name, Speech.left(40));
        QCOMPARE(m_f.messages.size(), 1);
        QCOMPARE(m_f.messages[0].title, QStringLiteral("File Saved"));
        m_f.messages.clear();
        const qint64 from = monitor.samples();
        m_f.answers << saved;
        m_f.doc->Play_Click();
        QVERIFY(m_f.messages.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_f.reading()->isSpeaking(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_f.reading()->isSpeaking(), 30000);
        QTest::qWait(300);
        const int peak = monitor.peak(from, monitor.samples());
        QVERIFY2(peak > 1000, qPrintable(QString::number(peak)));
        QVERIFY(!m_f.isFilenameChecked());
    }

private:
    // Kills this process's synthesizer helpers; how many there were.
    static int killSynthesizers()
    {
        int killed = 0;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &pid : pids) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (pid.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
            const QList<QByteArray> fields = line.mid(close + 2).split(' ');
            if (name.startsWith("vorlesa-synth") && fields.size() > 1 && fields[1].toLongLong() == getpid()
                && ::kill(pid.toInt(), SIGKILL) == 0)
                ++killed;
        }
        return killed;
    }

    QString save(const QString &format, const QString &name, const QString &text)
    {
        const QString path = m_f.file(name);
        QComboBox *formats = m_f.panel()->FormatCB();
        formats->setCurrentIndex(formats->findText(format));
        m_f.text()->setText(text);
        m_f.text()->setSelStart(0);
        m_f.answers << path;
        m_f.messages.clear();
        m_f.doc->SpeaktofileBtn_Click();
        m_f.saveEnded();
        return path;
    }

    std::vector<short> synthesizerRendering(const QString &text)
    {
        QFile t(m_f.file(QStringLiteral("text.txt")));
        if (!t.open(QIODevice::WriteOnly))
            return {};
        t.write(text.toUtf8());
        t.close();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--raw-espeak"), m_f.doc->Voice()->Voice().Id(), t.fileName()});
        child.waitForFinished(60000);
        const QByteArray pcm = child.readAllStandardOutput();
        std::vector<short> samples(size_t(pcm.size()) / 2);
        std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
        return samples;
    }

    WaveFixture m_f;
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--raw-espeak") == 0)
        return rawEspeak(argv[2], argv[3]);
    // Before any thread: the small disks are mounted in a namespace of the
    // test's own.
    SmallDisk::enterPrivateMounts();
    QApplication app(argc, argv);
    TestWaveFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wave_files.moc"
