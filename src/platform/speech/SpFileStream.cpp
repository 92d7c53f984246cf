#include "SpFileStream.h"

#include "SpeechFormatTable.h"

#include <QFile>

#include <sndfile.h>

struct SpFileStream::File
{
    SNDFILE *handle = nullptr;
    ~File()
    {
        if (handle)
            sf_close(handle);
    }
};

SpFileStream::SpFileStream(QObject *parent) : SpeechStream(parent)
{
    Format.Type = SAFT22kHz16BitMono;
}

SpFileStream::~SpFileStream()
{
    Close();
}

bool SpFileStream::Open(const QString &path, int mode, bool events)
{
    Q_UNUSED(events);
    Close();
    m_error.clear();
    if (mode != SSFMCreateForWrite && mode != SSFMCreate) {
        m_error = QStringLiteral("unsupported open mode %1").arg(mode);
        return false;
    }
    if (path.isEmpty()) {
        m_error = QStringLiteral("no file name");
        return false;
    }
    m_format = SpeechFormatTable::format(Format.Type);
    SF_INFO info{};
    info.samplerate = m_format.sampleRate;
    info.channels = m_format.channels;
    info.format = SF_FORMAT_WAV | (m_format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    auto file = std::make_unique<File>();
    file->handle = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file->handle) {
        m_error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    m_file = std::move(file);
    m_path = path;
    m_frames = 0;
    return true;
}

void SpFileStream::Close()
{
    m_file.reset();   // sf_close writes the final header
}

bool SpFileStream::isOpen() const
{
    return m_file && m_file->handle;
}

SpeechPcmFormat SpFileStream::pcmFormat() const
{
    return isOpen() ? m_format : SpeechFormatTable::format(Format.Type);
}

bool SpFileStream::write(const QByteArray &pcm)
{
    if (!isOpen())
        return false;
    if (pcm.isEmpty())
        return true;
    const sf_count_t bytes = sf_write_raw(m_file->handle, pcm.constData(), pcm.size());
    if (bytes != pcm.size()) {
        m_error = QString::fromUtf8(sf_strerror(m_file->handle));
        return false;
    }
    m_frames += pcm.size() / m_format.bytesPerFrame();
    return true;
}
