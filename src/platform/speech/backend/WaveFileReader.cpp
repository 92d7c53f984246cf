/*
 * Decodes a sound file through libsndfile into interleaved 16-bit samples, block by block. open()
 * accepts or rejects the file and records its rate and channels; read() then continues from the
 * last position until the end. A failed open() leaves its reason in m_error.
 */
#include "WaveFileReader.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

WaveFileReader::~WaveFileReader()
{
    if (m_file)
        sf_close(static_cast<SNDFILE *>(m_file));
}

bool WaveFileReader::open(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        // Only after the failure is the path examined, to pick the most fitting message.
        const QFileInfo about(path);
        if (!about.exists())
            m_error = QStringLiteral("Die Datei ist nicht vorhanden.");
        else if (!about.isFile() || !about.isReadable())
            m_error = QStringLiteral("Die Datei kann nicht gelesen werden.");
        else
            m_error = QStringLiteral("Sie ist keine Tondatei in einem bekannten Format.");
        return false;
    }
    if (info.channels < 1 || info.channels > 8) {
        // m_file is not set yet, so the destructor would not close this handle.
        sf_close(file);
        m_error = QStringLiteral("Sie hat %1 Kanäle; wiedergegeben werden 1 bis 8.").arg(info.channels);
        return false;
    }
    if (info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(file);
        m_error = QStringLiteral("Ihre Abtastrate von %1 Hz wird nicht unterstützt.").arg(info.samplerate);
        return false;
    }
    // A file of float samples (a float WAV, say) comes at full scale, not
    // as the faint values its plain conversion gives; the decoders of the
    // compressed formats scale their samples themselves.
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE)
        sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    m_file = file;
    m_rate = info.samplerate;
    m_channels = info.channels;
    m_atEnd = false;
    return true;
}

// An empty result means the end, a read error or no open file. A frame has one sample per channel:
// 1024 stereo frames are up to 2048 samples.
QVector<qint16> WaveFileReader::read(int maxFrames)
{
    QVector<qint16> out;
    if (!m_file || m_atEnd || maxFrames <= 0)
        return out;
    out.resize(qsizetype(maxFrames) * m_channels);
    const sf_count_t got = sf_readf_short(static_cast<SNDFILE *>(m_file), out.data(), maxFrames);
    if (got <= 0) {
        m_atEnd = true;
        out.clear();
        return out;
    }
    // A short block is the last one; the next call returns empty without asking the library.
    if (got < maxFrames)
        m_atEnd = true;
    out.resize(qsizetype(got) * m_channels);
    return out;
}
