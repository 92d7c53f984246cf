#pragma once

#include "SpeechOutput.h"
#include "SpeechOutputDevice.h"
#include "SpeechVoice.h"

#include <memory>

class SpeechPlayback;

// A voice's audio output stream: the system's audio device it plays on,
// in the format its Format.Type names. The playback is made from the
// speech back end when audio first comes; without the back end the stream
// takes no audio.
class SpMMAudioOut : public SpeechStream, public SpeechOutput
{
    Q_OBJECT
public:
    explicit SpMMAudioOut(QObject *parent = nullptr);
    ~SpMMAudioOut() override;

    // A null device is the system's default output.
    void setDevice(const SpeechOutputDevice &device);

    SpeechPcmFormat pcmFormat() const override;
    bool prepare() override;
    bool write(const QByteArray &pcm) override;
    qint64 writtenFrames() const override;
    qint64 heardFrames() const override;
    bool isRealTime() const override { return true; }
    qint64 startFrames() const override;
    void setPaused(bool paused) override;
    void purge() override;
    void feed();

signals:
    // Audio was handed to the device's playback; frames counts this session.
    void audioWritten(qint64 frames);

private:
    SpeechPlayback *playback();

    std::unique_ptr<SpeechPlayback> m_playback;
    bool m_playbackMade = false;
    SpeechOutputDevice m_device;
};
