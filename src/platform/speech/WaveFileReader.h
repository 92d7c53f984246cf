#pragma once

#include <QString>
#include <QVector>

// Reads a WAV file (any PCM or float layout libsndfile knows) as 16-bit
// interleaved samples, block by block.
class WaveFileReader
{
public:
    WaveFileReader() = default;
    ~WaveFileReader();
    WaveFileReader(const WaveFileReader &) = delete;
    WaveFileReader &operator=(const WaveFileReader &) = delete;

    // False when the file is missing or is no WAV file.
    bool open(const QString &path);
    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }
    bool atEnd() const { return m_atEnd; }
    // Up to maxFrames frames; empty at the end.
    QVector<qint16> read(int maxFrames);
    QString errorString() const { return m_error; }

private:
    void *m_file = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    bool m_atEnd = true;
    QString m_error;
};
