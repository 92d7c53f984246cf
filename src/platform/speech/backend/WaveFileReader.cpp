/*
 * Opens a wave file through libsndfile, which converts its samples to 16 bits, and hands them out
 * in blocks until the data ends.
 */
#include "WaveFileReader.h"

#include <QFile>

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
        m_error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    // The mask leaves just the container type, so the sample encoding does not matter here.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64) || info.channels < 1
        || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(file);
        m_error = QStringLiteral("not a wave file");
        return false;
    }
    m_file = file;
    m_rate = info.samplerate;
    m_channels = info.channels;
    m_atEnd = false;
    return true;
}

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
    // A short block means the data has run out, so atEnd() is already true along with it. A file
    // that ends exactly on a block boundary takes one more read, which returns nothing.
    if (got < maxFrames)
        m_atEnd = true;
    out.resize(qsizetype(got) * m_channels);
    return out;
}
