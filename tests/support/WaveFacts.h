#pragma once

#include <QFile>
#include <QString>
#include <QVector>

#include <sndfile.h>

#include <cstdlib>

// What a test needs to know of a sound file it made: its format, length
// and loudest sample, read back through libsndfile.
struct WaveInfo
{
    int rate = 0;
    int channels = 0;
    int subtype = 0;
    qint64 frames = 0;
    int peak = 0;
    double seconds() const { return rate > 0 ? double(frames) / rate : 0; }
};

inline WaveInfo readWave(const QString &path)
{
    WaveInfo w;
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return w;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.subtype = info.format & SF_FORMAT_SUBMASK;
    w.frames = info.frames;
    QVector<short> buf(4096 * info.channels);
    sf_count_t n;
    while ((n = sf_readf_short(f, buf.data(), 4096)) > 0)
        for (sf_count_t i = 0; i < n * info.channels; ++i)
            w.peak = qMax(w.peak, std::abs(int(buf[i])));
    sf_close(f);
    return w;
}
