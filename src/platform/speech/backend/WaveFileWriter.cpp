#include "WaveFileWriter.h"

#include "FileMessages.h"

#include <QFileInfo>
#include <QSaveFile>

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The bytes handed over but not yet written that make write() wait.
constexpr qint64 MaxQueuedBytes = 16 << 20;
// How much is written before it is sent on to the disk.
constexpr qint64 WriteBackBytes = 8 << 20;

} // namespace

// The save file libsndfile writes through, and how its first failed write
// failed: libsndfile seeks in it to finish its headers and does not always
// pass a failed write on, so every write is checked here.
struct WaveFileWriter::Sink
{
    QSaveFile file;
    bool failed = false;
    int error = 0;   // errno of the failed write, if it told one
    explicit Sink(const QString &path) : file(path) {}
};

namespace {

using Sink = WaveFileWriter::Sink;

sf_count_t fileLength(void *user)
{
    return static_cast<Sink *>(user)->file.size();
}

sf_count_t seekFile(sf_count_t offset, int whence, void *user)
{
    QSaveFile &file = static_cast<Sink *>(user)->file;
    qint64 to = offset;
    if (whence == SEEK_CUR)
        to += file.pos();
    else if (whence == SEEK_END)
        to += file.size();
    if (to < 0 || !file.seek(to))
        return -1;
    return to;
}

sf_count_t readFile(void *, sf_count_t, void *)
{
    return 0;   // written only
}

sf_count_t writeFile(const void *data, sf_count_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    // The file is unbuffered: a full disk shows in this very write.
    errno = 0;
    const qint64 written = sink->failed ? -1 : sink->file.write(static_cast<const char *>(data), count);
    if (written != count && !sink->failed) {
        sink->failed = true;
        sink->error = errno;
    }
    return written < 0 ? 0 : written;
}

sf_count_t tellFile(void *user)
{
    return static_cast<Sink *>(user)->file.pos();
}

// Why a write failed, in the user's words.
QString writeFailure(int error, const QString &detail)
{
    if (const QString known = FileMessages::writeFailure(error); !known.isEmpty())
        return known;
    if (detail.isEmpty() || error == 0)
        return QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten.");
    return QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten: %1").arg(detail);
}

int sndfileFormat(WaveFileWriter::Container container, const SpeechPcmFormat &selected)
{
    switch (container) {
    case WaveFileWriter::Container::Flac:
        return SF_FORMAT_FLAC | (selected.bitsPerSample == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
    case WaveFileWriter::Container::Vorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case WaveFileWriter::Container::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case WaveFileWriter::Container::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case WaveFileWriter::Container::Wav:
        break;
    }
    return SF_FORMAT_WAV | (selected.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
}

} // namespace

WaveFileWriter::WaveFileWriter(qint64 riffLimit) : m_riffLimit(qBound<qint64>(64, riffLimit, MaxRiffSize)) {}

WaveFileWriter::~WaveFileWriter()
{
    // Destroying an open writer commits its file; call discard() first to drop it.
    close();
}

QString WaveFileWriter::errorString() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

WaveFileWriter::Container WaveFileWriter::containerFor(const QString &path)
{
    // Case does not matter and the last dot decides: "a.b.OGG" is Vorbis. An unknown or absent
    // extension means WAV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("flac"))
        return Container::Flac;
    if (suffix == QLatin1String("ogg"))
        return Container::Vorbis;
    if (suffix == QLatin1String("opus"))
        return Container::Opus;
    if (suffix == QLatin1String("mp3"))
        return Container::Mp3;
    return Container::Wav;
}

SpeechPcmFormat WaveFileWriter::inputFormat(Container container, const SpeechPcmFormat &selected)
{
    if (container == Container::Wav)
        return selected;
    // The encoders take 16-bit samples; a FLAC file of an 8-bit format
    // keeps the 8 bits.
    SpeechPcmFormat input = selected;
    input.bitsPerSample = 16;
    // For an ".opus" name, a selected 22050 Hz 8-bit format thus becomes 48000 Hz 16-bit input
    // with the same channels.
    if (container == Container::Opus)
        input.sampleRate = 48000;
    return input;
}

bool WaveFileWriter::open(const QString &path, const SpeechPcmFormat &format)
{
    discard();
    m_error.clear();
    if (!format.isValid()) {
        m_error = QStringLiteral("unsupported format");
        return false;
    }
    m_container = containerFor(path);
    m_input = inputFormat(m_container, format);
    auto sink = std::make_unique<Sink>(path);
    // Unbuffered: each of libsndfile's writes reaches the file system at
    // once, and its result is that write's own.
    if (!sink->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = sink->file.errorString();
        return false;
    }
    SF_VIRTUAL_IO io{fileLength, seekFile, readFile, writeFile, tellFile};
    SF_INFO info{};
    info.samplerate = m_input.sampleRate;
    info.channels = m_input.channels;
    info.format = sndfileFormat(m_container, format);
    SNDFILE *sound = sf_open_virtual(&io, SFM_WRITE, &info, sink.get());
    if (!sound || sink->failed) {
        m_error = sink->failed ? writeFailure(sink->error, sink->file.errorString()) : QString::fromUtf8(sf_strerror(nullptr));
        if (sound)
            sf_close(sound);
        sink->file.cancelWriting();
        return false;
    }
    m_file = std::move(sink);
    m_sound = sound;
    startThread();
    return true;
}

void WaveFileWriter::startThread()
{
    m_queue.clear();
    m_queuedBytes = 0;
    m_ending = false;
    m_failed = false;
    m_writtenBack = 0;
    m_previousWriteBack = -1;
    m_dataBytes = 0;
    m_thread = std::thread([this] { run(); });
}

void WaveFileWriter::stopThread(bool drain)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        if (!drain) {
            m_queue.clear();
            m_queuedBytes = 0;
        }
    }
    m_work.notify_all();
    m_thread.join();
}

bool WaveFileWriter::write(const QByteArray &pcm)
{
    if (!m_sound)
        return false;
    if (pcm.isEmpty())
        return true;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_failed || m_queuedBytes < MaxQueuedBytes; });
        if (m_failed)
            return false;
        m_queue.push_back(pcm);
        m_queuedBytes += pcm.size();
    }
    m_work.notify_one();
    return true;
}

void WaveFileWriter::run()
{
    for (;;) {
        std::deque<QByteArray> blocks;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return;   // ending, and all of it written
            blocks.swap(m_queue);
        }
        for (const QByteArray &block : blocks) {
            const bool ok = writeNow(block);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_queuedBytes -= block.size();
                if (!ok)
                    m_failed = true;
            }
            m_room.notify_all();
            if (!ok)
                return;
        }
    }
}

bool WaveFileWriter::writeNow(const QByteArray &pcm)
{
    auto *sound = static_cast<SNDFILE *>(m_sound);
    bool ok;
    if (m_container == Container::Wav) {
        ok = sf_write_raw(sound, pcm.constData(), pcm.size()) == pcm.size();
        m_dataBytes += pcm.size();
    } else {
        const sf_count_t samples = pcm.size() / 2;
        ok = sf_write_short(sound, reinterpret_cast<const short *>(pcm.constData()), samples) == samples;
    }
    if (!ok || m_file->failed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = m_file->failed ? writeFailure(m_file->error, m_file->file.errorString())
                                 : QString::fromUtf8(sf_strerror(sound));
        return false;
    }
    if (m_file->file.pos() - m_writtenBack >= WriteBackBytes)
        writeBack();
    return true;
}

void WaveFileWriter::writeBack()
{
    // Left to the kernel, hundreds of megabytes would wait in memory for
    // the flush at the end: each range goes to the disk once written, so
    // the close finds little left to flush, and an older range (not read
    // again) leaves the cache once it is on the disk. Nothing waits for
    // the disk here: a busy disk catches up while the speech goes on.
    // These are hints; a file system that takes none of them is written
    // all the same.
    const int fd = m_file->file.handle();
    const qint64 end = m_file->file.pos();
    if (fd < 0)
        return;
    sync_file_range(fd, m_writtenBack, end - m_writtenBack, SYNC_FILE_RANGE_WRITE);
    if (m_previousWriteBack >= 0)
        posix_fadvise(fd, m_previousWriteBack, m_writtenBack - m_previousWriteBack, POSIX_FADV_DONTNEED);
    m_previousWriteBack = m_writtenBack;
    m_writtenBack = end;
}

bool WaveFileWriter::closeSound()
{
    if (!m_sound)
        return true;
    // sf_close writes the final header (and an encoder's last frames).
    const int result = sf_close(static_cast<SNDFILE *>(m_sound));
    m_sound = nullptr;
    if (result != 0 && m_error.isEmpty())
        m_error = QString::fromUtf8(sf_error_number(result));
    return result == 0;
}

bool WaveFileWriter::close()
{
    if (!m_file)
        return true;
    stopThread(true);
    const bool closed = closeSound();
    std::unique_ptr<Sink> sink = std::move(m_file);
    QSaveFile &file = sink->file;
    // The end of the data and the final header were written by sf_close:
    // a failure there, or the disk refusing what it was handed, fails the
    // file as well (QSaveFile::commit alone does not always notice).
    if (sink->failed)
        m_error = writeFailure(sink->error, file.errorString());
    if (!closed || m_failed || sink->failed || !m_error.isEmpty()) {
        file.cancelWriting();
        return false;
    }
    if (m_container == Container::Wav && file.size() - 8 > m_riffLimit && !finishAsRf64(*sink)) {
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        m_error = writeFailure(errno, QString::fromLocal8Bit(strerror(errno)));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        m_error = writeFailure(0, file.errorString());
        return false;
    }
    return true;
}

bool WaveFileWriter::finishAsRf64(Sink &sink)
{
    // libsndfile has written a plain header with sizes cut to 32 bits:
    // 'RIFF' size 'WAVE' 'fmt ' 16 <format> 'data' size, the data at 44.
    // RF64 puts a 'ds64' chunk of 36 bytes with the real sizes before the
    // format: the data moves back by that much, from its end on.
    constexpr qint64 PlainHeader = 44;
    constexpr qint64 Ds64Chunk = 36;
    const auto fail = [this](int error) {
        m_error = writeFailure(error, QString::fromLocal8Bit(strerror(error)));
        return false;
    };
    // The save file is open for writing only: the same file, opened again.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(sink.file.handle());
    const int fd = ::open(self.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    const auto done = [fd](bool ok) {
        ::close(fd);
        return ok;
    };
    char header[PlainHeader];
    if (::pread(fd, header, PlainHeader, 0) != PlainHeader)
        return done(fail(errno ? errno : EIO));
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVEfmt ", 8) != 0
        || std::memcmp(header + 36, "data", 4) != 0) {
        m_error = writeFailure(0, QStringLiteral("unexpected WAV header"));
        return done(false);
    }
    const qint64 length = sink.file.size();
    std::vector<char> block(WriteBackBytes);
    for (qint64 end = length; end > PlainHeader;) {
        const qint64 from = qMax(PlainHeader, end - qint64(block.size()));
        const qint64 n = end - from;
        errno = 0;
        if (::pread(fd, block.data(), size_t(n), from) != n)
            return done(fail(errno ? errno : EIO));
        errno = 0;
        if (::pwrite(fd, block.data(), size_t(n), from + Ds64Chunk) != n)
            return done(fail(errno ? errno : ENOSPC));
        end = from;
    }
    const auto put32 = [](char *at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            at[i] = char(v >> (8 * i));
    };
    const auto put64 = [](char *at, quint64 v) {
        for (int i = 0; i < 8; ++i)
            at[i] = char(v >> (8 * i));
    };
    const qint64 frames = m_dataBytes / qMax(1, m_input.bytesPerFrame());
    char rf64[PlainHeader + Ds64Chunk];
    std::memcpy(rf64, "RF64", 4);
    put32(rf64 + 4, 0xFFFFFFFFu);
    std::memcpy(rf64 + 8, "WAVEds64", 8);
    put32(rf64 + 16, 28);
    put64(rf64 + 20, quint64(length + Ds64Chunk - 8));   // the RIFF size
    put64(rf64 + 28, quint64(m_dataBytes));
    put64(rf64 + 36, quint64(frames));
    put32(rf64 + 44, 0);   // no table of other sizes
    std::memcpy(rf64 + 48, header + 12, 24);   // 'fmt ' as it was
    std::memcpy(rf64 + 72, "data", 4);
    put32(rf64 + 76, 0xFFFFFFFFu);
    errno = 0;
    if (::pwrite(fd, rf64, sizeof rf64, 0) != qint64(sizeof rf64))
        return done(fail(errno ? errno : EIO));
    return done(true);
}

void WaveFileWriter::discard()
{
    if (!m_file)
        return;
    stopThread(false);
    closeSound();
    m_file->file.cancelWriting();
    m_file.reset();
}
