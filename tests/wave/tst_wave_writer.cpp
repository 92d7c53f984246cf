#include "SmallDisk.h"
#include "WaveFileReader.h"
#include "WaveFileWriter.h"

#include <QDir>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <vector>

namespace {

const SpeechPcmFormat Stereo48k{48000, 16, 2};

// Noise-like 16-bit samples (so a lossless encoder cannot shrink them
// much), the same for a given start.
QByteArray pattern(qsizetype samples, qsizetype start)
{
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    auto *s = reinterpret_cast<qint16 *>(bytes.data());
    for (qsizetype i = 0; i < samples; ++i)
        s[i] = qint16(quint32((start + i) * 2654435761u) >> 16);
    return bytes;
}

QByteArray readBack(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    QByteArray bytes(info.frames * info.channels * 2, Qt::Uninitialized);
    const sf_count_t got = sf_readf_short(file, reinterpret_cast<short *>(bytes.data()), info.frames);
    sf_close(file);
    bytes.resize(got * info.channels * 2);
    return bytes;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A file size limit for the process while it lives: writes beyond it fail
// (as on a full disk) instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
};

} // namespace

// The sound file writer hands the data to a thread of its own and to the
// disk as it goes; what it writes must still be all of it, in order, and a
// failure there must still fail the file.
class TestWaveWriter : public QObject
{
    Q_OBJECT
private slots:
    void longFileComesBackExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << "rede.wav";
        QTest::newRow("flac, encoded on the writer's thread") << "rede.flac";
    }

    void longFileComesBackExactly()
    {
        // More than the writer queues and than one range sent to the disk,
        // in blocks of every size the voice hands over.
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WaveFileWriter writer;
        QVERIFY2(writer.open(path, Stereo48k), qPrintable(writer.errorString()));
        const qsizetype total = 12'000'000;   // samples: 24 MB
        qsizetype at = 0;
        // Whole frames, as the voice writes them.
        for (qsizetype frames = 1; at < total; frames = frames * 5 % 100'003 + 1) {
            const qsizetype n = qMin(frames * 2, total - at);
            QVERIFY(writer.write(pattern(n, at)));
            at += n;
        }
        QVERIFY2(writer.close(), qPrintable(writer.errorString()));
        const QByteArray back = readBack(path);
        QCOMPARE(back.size(), total * 2);
        QVERIFY(back == pattern(total, 0));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    void failedWriteFailsTheFile()
    {
        // The write fails on the writer's thread, after write() has taken
        // the data: a later write() or the close says so, no file is left
        // and the file it was to replace is whole.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rede.wav"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old speech") == 10);
        }
        bool writeFailed = false, closed = true;
        QString error;
        {
            const FileSizeLimit limit(1 << 20);
            WaveFileWriter writer;
            QVERIFY(writer.open(path, Stereo48k));
            for (int i = 0; i < 400 && !writeFailed; ++i)
                writeFailed = !writer.write(pattern(20'000, i * 20'000));
            closed = writer.close();
            error = writer.errorString();
        }
        QVERIFY(writeFailed);
        QVERIFY(!closed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(path), QByteArray("old speech"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rede.wav")});
    }

    // A WAV file that stays within what a RIFF header can count keeps the
    // plain 44-byte header, byte for byte; one whose data outgrows it is
    // an RF64 file with the real sizes, which libsndfile and the program's
    // own player read whole. The writer is told of a small RIFF limit here
    // (the real one is 4 GiB).
    void outgrowingRiffBecomesRf64_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("pcmBytes");
        QTest::addColumn<qint64>("limit");
        constexpr qint64 limit = 100'000;
        QTest::newRow("16-bit stereo, just fits") << 16 << 2 << limit - 36 << qint64(limit);
        QTest::newRow("16-bit stereo, one frame over") << 16 << 2 << limit - 32 << qint64(limit);
        QTest::newRow("16-bit stereo, far over") << 16 << 2 << limit * 30 << qint64(limit);
        QTest::newRow("8-bit mono, one frame over") << 8 << 1 << limit - 35 << qint64(limit);
        QTest::newRow("8-bit mono, odd, fits") << 8 << 1 << limit - 37 << qint64(limit);
        QTest::newRow("16-bit mono, at the real limit") << 16 << 1 << qint64(48'000) << WaveFileWriter::MaxRiffSize;
    }
    void outgrowingRiffBecomesRf64()
    {
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(qint64, pcmBytes);
        QFETCH(qint64, limit);
        const SpeechPcmFormat format{22050, bits, channels};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rede.wav"));
        const QByteArray pcm = pattern((pcmBytes + 1) / 2, 7).left(pcmBytes);
        {
            WaveFileWriter writer(limit);
            QVERIFY(writer.open(path, format));
            for (qint64 at = 0; at < pcmBytes; at += 30'000)
                QVERIFY(writer.write(pcm.mid(at, 30'000)));
            QVERIFY2(writer.close(), qPrintable(writer.errorString()));
        }
        const QByteArray bytes = contents(path);
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        const auto u64 = [&](int at) { return qFromLittleEndian<quint64>(bytes.constData() + at); };
        const qint64 pad = pcmBytes % 2;   // an odd chunk has a pad byte
        const bool plain = 36 + pcmBytes + pad <= limit;
        const int fmt = plain ? 12 : 48;
        if (plain) {
            QCOMPARE(bytes.left(4), QByteArray("RIFF"));
            QCOMPARE(u32(4), quint32(36 + pcmBytes + pad));
            QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
            QCOMPARE(bytes.size(), 44 + pcmBytes + pad);
            // Byte for byte what the writer always wrote.
            WaveFileWriter plainWriter;
            const QString other = dir.filePath(QStringLiteral("vergleich.wav"));
            QVERIFY(plainWriter.open(other, format) && plainWriter.write(pcm) && plainWriter.close());
            QVERIFY(contents(other) == bytes);
        } else {
            QCOMPARE(bytes.left(4), QByteArray("RF64"));
            QCOMPARE(u32(4), 0xFFFFFFFFu);
            QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEds64"));
            QCOMPARE(u32(16), 28u);
            QCOMPARE(u64(20), quint64(bytes.size() - 8));
            QCOMPARE(u64(28), quint64(pcmBytes));
            QCOMPARE(u64(36), quint64(pcmBytes / (bits / 8 * channels)));
            QCOMPARE(u32(44), 0u);
            QCOMPARE(bytes.size(), 80 + pcmBytes + pad);
        }
        QCOMPARE(bytes.mid(fmt, 8), QByteArray("fmt \x10\0\0\0", 8));
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + fmt + 8), quint16(1));   // PCM
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + fmt + 10), quint16(channels));
        QCOMPARE(u32(fmt + 12), 22050u);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + fmt + 22), quint16(bits));
        QCOMPARE(bytes.mid(fmt + 24, 4), QByteArray("data"));
        QCOMPARE(u32(fmt + 28), plain ? quint32(pcmBytes) : 0xFFFFFFFFu);
        QVERIFY(bytes.mid(fmt + 32, pcmBytes) == pcm);

        // Read back through libsndfile and through the player's reader.
        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY(file);
        sf_close(file);
        QCOMPARE(info.format & SF_FORMAT_TYPEMASK, plain ? SF_FORMAT_WAV : SF_FORMAT_RF64);
        QCOMPARE(info.frames, pcmBytes / (bits / 8 * channels));
        WaveFileReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.channels(), channels);
        qint64 frames = 0;
        QVector<qint16> first;
        while (!reader.atEnd()) {
            const QVector<qint16> block = reader.read(4096);
            if (first.isEmpty())
                first = block;
            frames += block.size() / channels;
        }
        QCOMPARE(frames, info.frames);
        if (bits == 16)
            QVERIFY(std::memcmp(first.constData(), pcm.constData(), size_t(first.size()) * 2) == 0);
    }

    // Every container the writer offers is read back by the player's
    // reader, at full scale: a sine at half scale comes back as loud, and
    // as long as it was written.
    void readerPlaysEveryContainer_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"rede.wav", "rede.flac", "rede.ogg", "rede.opus", "rede.mp3"})
            QTest::newRow(name) << name;
    }
    void readerPlaysEveryContainer()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const SpeechPcmFormat mono{48000, 16, 1};
        const int frames = 48000;   // one second of 440 Hz
        QByteArray pcm(frames * 2, Qt::Uninitialized);
        auto *s = reinterpret_cast<qint16 *>(pcm.data());
        for (int i = 0; i < frames; ++i)
            s[i] = qint16(std::lround(16384 * std::sin(2 * M_PI * 440 * i / 48000.0)));
        {
            WaveFileWriter writer;
            QVERIFY(writer.open(path, mono));
            QVERIFY(writer.write(pcm));
            QVERIFY2(writer.close(), qPrintable(writer.errorString()));
        }
        WaveFileReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.sampleRate(), 48000);
        QCOMPARE(reader.channels(), 1);
        QVector<qint16> back;
        while (!reader.atEnd())
            back += reader.read(4096);
        QVERIFY2(qAbs(back.size() - frames) < frames / 10, qPrintable(QString::number(back.size())));
        // The loudness of the middle half (a lossy encoder overshoots at the start).
        double sum = 0;
        for (qsizetype i = back.size() / 4; i < back.size() * 3 / 4; ++i)
            sum += double(back[i]) * back[i];
        const double rms = std::sqrt(sum / double(back.size() / 2));
        QVERIFY2(qAbs(rms / (16384 / std::sqrt(2.0)) - 1) < 0.1, qPrintable(QString::number(rms)));
    }

    // What the reader cannot play it says so, in German.
    void readerRefusesWhatItCannotPlay()
    {
        QTemporaryDir dir;
        WaveFileReader reader;
        QVERIFY(!reader.open(dir.filePath(QStringLiteral("fehlt.wav"))));
        QCOMPARE(reader.errorString(), QStringLiteral("Die Datei ist nicht vorhanden."));
        const QString text = dir.filePath(QStringLiteral("brief.wav"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("Lieber Hans, dies ist keine Tondatei.") > 0);
        f.close();
        QVERIFY(!reader.open(text));
        QCOMPARE(reader.errorString(), QStringLiteral("Sie ist keine Tondatei in einem bekannten Format."));
        QVERIFY(!reader.open(dir.path()));
        QCOMPARE(reader.errorString(), QStringLiteral("Die Datei kann nicht gelesen werden."));
    }

    // A disk that fills up while the speech is written, in every container
    // offered: wherever the space runs out (in the middle, in the last
    // bytes held back for the disk, in the header written at the end), the
    // file fails, says why in German, and leaves nothing behind; what fits is written
    // whole. The disk holds 256 KiB.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("pcmBytes");
        QTest::addColumn<bool>("fits");
        constexpr qint64 disk = 256 * 1024, header = 44;
        QTest::newRow("wav, fits with a page to spare") << "rede.wav" << disk - header - 4096 << true;
        QTest::newRow("wav, fills the disk exactly") << "rede.wav" << disk - header << true;
        QTest::newRow("wav, the last frame does not fit") << "rede.wav" << disk - header + 4 << false;
        QTest::newRow("wav, runs out in the middle") << "rede.wav" << disk * 3 << false;
        // Noise, 20 s of it: more than the disk in any of the encoders.
        for (const char *name : {"rede.flac", "rede.ogg", "rede.opus", "rede.mp3"})
            QTest::newRow(name) << name << qint64(48000 * 4 * 20) << false;
        QTest::newRow("flac, fits") << "rede.flac" << qint64(48000 * 4) << true;
    }
    void fullDisk()
    {
        QFETCH(QString, name);
        QFETCH(qint64, pcmBytes);
        QFETCH(bool, fits);
        // Mounted only in the namespace the test entered at its start.
        if (!SmallDisk::enterPrivateMounts())
            QSKIP("needs a private mount namespace (root, or unprivileged user namespaces)");
        QTemporaryDir folder;
        SmallDisk disk(folder.path(), 256);
        QVERIFY2(disk.isMounted(), qPrintable(disk.skipMessage()));
        const QString path = disk.filePath(name);
        WaveFileWriter writer;
        QVERIFY2(writer.open(path, Stereo48k), qPrintable(writer.errorString()));
        bool written = true;
        for (qint64 at = 0; at < pcmBytes && written; at += 48000) {
            const qint64 n = qMin<qint64>(48000, pcmBytes - at);
            written = writer.write(pattern(n / 2, at / 2));
        }
        const bool closed = written && writer.close();
        if (!written)
            writer.discard();
        if (fits) {
            QVERIFY2(closed, qPrintable(writer.errorString()));
            QCOMPARE(disk.files(), QStringList{name});
            const QByteArray back = readBack(path);
            if (name.endsWith(QLatin1String(".wav")))
                QCOMPARE(QFileInfo(path).size(), pcmBytes + 44);
            QCOMPARE(back.size(), pcmBytes);
            QVERIFY(back == pattern(pcmBytes / 2, 0));
        } else {
            QVERIFY(!closed);
            QCOMPARE(writer.errorString(), QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei."));
            QCOMPARE(disk.files(), QStringList());
        }
    }

    void discardWhileWriting()
    {
        // Dropped with the queue full: at once, and nothing of it stays.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rede.wav"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old speech") == 10);
        }
        WaveFileWriter writer;
        QVERIFY(writer.open(path, Stereo48k));
        for (int i = 0; i < 40; ++i)
            QVERIFY(writer.write(pattern(500'000, 0)));
        writer.discard();
        QVERIFY(!writer.isOpen());
        QVERIFY(!writer.write(pattern(10, 0)));
        QCOMPARE(contents(path), QByteArray("old speech"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rede.wav")});
    }
};

int main(int argc, char **argv)
{
    // Before any thread: the small disks are mounted in a namespace of the
    // test's own.
    SmallDisk::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    TestWaveWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wave_writer.moc"
