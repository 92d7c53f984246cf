#pragma once

#include "SpeechWaveWriter.h"

// Writes a WAV file through libsndfile: 8-bit unsigned or 16-bit PCM,
// mono or stereo, as the format says.
class WaveFileWriter : public SpeechWaveWriter
{
public:
    WaveFileWriter() = default;
    ~WaveFileWriter() override;
    WaveFileWriter(const WaveFileWriter &) = delete;
    WaveFileWriter &operator=(const WaveFileWriter &) = delete;

    bool open(const QString &path, const SpeechPcmFormat &format) override;
    bool isOpen() const override { return m_file != nullptr; }
    bool write(const QByteArray &pcm) override;
    void close() override;
    QString errorString() const override { return m_error; }

private:
    void *m_file = nullptr;
    QString m_error;
};
