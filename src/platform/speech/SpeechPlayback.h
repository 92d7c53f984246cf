#pragma once

#include "SpeechOutputDevice.h"
#include "SpeechPcmFormat.h"

#include <QByteArray>

// One voice's playback on a system audio device. It buffers what the
// device cannot take yet and reports the frames heard, which stop while
// paused. Frame counts belong to one session, from open() or a purge.
class SpeechPlayback
{
public:
    virtual ~SpeechPlayback() = default;

    // A null device is the system's default output. Takes effect when the
    // playback is next idle.
    virtual void setDevice(const SpeechOutputDevice &device) = 0;
    virtual void setFormat(const SpeechPcmFormat &format) = 0;
    virtual SpeechPcmFormat format() const = 0;

    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // Queues audio; feed() hands it on.
    virtual void write(const QByteArray &pcm) = 0;
    virtual qint64 writtenFrames() const = 0;
    virtual qint64 heardFrames() const = 0;
    // What the device holds before it starts playing; 0 plays at once.
    virtual qint64 startFrames() const { return 0; }
    virtual void setPaused(bool paused) = 0;
    virtual void purge() = 0;
    // Moves queued audio to the device as far as it takes it.
    virtual void feed() = 0;
};
