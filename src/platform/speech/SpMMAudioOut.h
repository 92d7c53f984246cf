#pragma once

#include "SpeechOutput.h"
#include "SpeechVoice.h"

class AudioPlayback;
class QAudioDevice;

// A voice's audio output stream: the system's audio device it plays on,
// in the format its Format.Type names.
class SpMMAudioOut : public SpeechStream, public SpeechOutput
{
    Q_OBJECT
public:
    explicit SpMMAudioOut(QObject *parent = nullptr);
    ~SpMMAudioOut() override;

    void setDevice(const QAudioDevice &device);

    SpeechPcmFormat pcmFormat() const override;
    bool prepare() override;
    bool write(const QByteArray &pcm) override;
    qint64 writtenFrames() const override;
    qint64 heardFrames() const override;
    bool isRealTime() const override { return true; }
    void setPaused(bool paused) override;
    void purge() override;
    void feed();

signals:
    // Audio was handed to the device's playback; frames counts this session.
    void audioWritten(qint64 frames);

private:
    AudioPlayback *m_playback;
};
