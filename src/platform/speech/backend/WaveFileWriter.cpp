#include "WaveFileWriter.h"

#include <QFile>

#include <sndfile.h>

WaveFileWriter::~WaveFileWriter()
{
    close();
}

bool WaveFileWriter::open(const QString &path, const SpeechPcmFormat &format)
{
    close();
    m_error.clear();
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = SF_FORMAT_WAV | (format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!m_file) {
        m_error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    return true;
}

bool WaveFileWriter::write(const QByteArray &pcm)
{
    if (!m_file)
        return false;
    if (pcm.isEmpty())
        return true;
    auto *file = static_cast<SNDFILE *>(m_file);
    if (sf_write_raw(file, pcm.constData(), pcm.size()) != pcm.size()) {
        m_error = QString::fromUtf8(sf_strerror(file));
        return false;
    }
    return true;
}

void WaveFileWriter::close()
{
    // sf_close writes the final header.
    if (m_file)
        sf_close(static_cast<SNDFILE *>(m_file));
    m_file = nullptr;
}
