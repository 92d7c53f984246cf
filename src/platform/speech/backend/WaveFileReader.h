#pragma once

#include "SpeechWaveReader.h"

// Reads a sound file as 16-bit interleaved samples, block by block: WAV
// and RF64 in any PCM or float layout, and every other format libsndfile
// reads (FLAC, Ogg Vorbis, Opus, MP3, ...), so every file the program
// writes plays back.
class WaveFileReader : public SpeechWaveReader
{
public:
    WaveFileReader() = default;
    ~WaveFileReader() override;
    WaveFileReader(const WaveFileReader &) = delete;
    WaveFileReader &operator=(const WaveFileReader &) = delete;

    bool open(const QString &path) override;
    int sampleRate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    bool atEnd() const override { return m_atEnd; }
    QVector<qint16> read(int maxFrames) override;
    QString errorString() const override { return m_error; }

private:
    void *m_file = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    bool m_atEnd = true;
    QString m_error;
};
