#pragma once

#include "SpeechWaveWriter.h"

#include <memory>

class QSaveFile;

// Writes a sound file through libsndfile into a temporary file beside the
// target, which replaces it once closed complete (QSaveFile).
// The container follows the name's extension (".flac", ".ogg" Vorbis,
// ".opus", ".mp3"), at the selected format's rate and channels (Opus at
// 48 kHz, its own rate); any other name is a WAV file of exactly the
// selected format: 8-bit unsigned or 16-bit PCM, mono or stereo.
class WaveFileWriter : public SpeechWaveWriter
{
public:
    enum class Container { Wav, Flac, Vorbis, Opus, Mp3 };

    WaveFileWriter();
    ~WaveFileWriter() override;
    WaveFileWriter(const WaveFileWriter &) = delete;
    WaveFileWriter &operator=(const WaveFileWriter &) = delete;

    static Container containerFor(const QString &path);
    // The PCM a container takes for a selected format.
    static SpeechPcmFormat inputFormat(Container container, const SpeechPcmFormat &selected);

    bool open(const QString &path, const SpeechPcmFormat &format) override;
    bool isOpen() const override { return m_sound != nullptr; }
    SpeechPcmFormat format() const override { return m_input; }
    bool write(const QByteArray &pcm) override;
    bool close() override;
    void discard() override;
    QString errorString() const override { return m_error; }

private:
    bool closeSound();

    std::unique_ptr<QSaveFile> m_file;
    void *m_sound = nullptr;
    Container m_container = Container::Wav;
    SpeechPcmFormat m_input;
    QString m_error;
};
