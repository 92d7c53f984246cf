#pragma once

#include "SpeechPcmFormat.h"

#include <QByteArray>

// What a voice needs of the stream it speaks into. Frame counts belong to
// one output session and start again at 0 after a purge or a reopening.
class SpeechOutput
{
public:
    virtual ~SpeechOutput() = default;

    virtual SpeechPcmFormat pcmFormat() const = 0;
    // Readies the output for the next stream; false when it cannot take audio.
    virtual bool prepare() = 0;
    virtual bool write(const QByteArray &pcm) = 0;
    virtual qint64 writtenFrames() const = 0;
    // Frames the listener has heard; for a file, what is written.
    virtual qint64 heardFrames() const = 0;
    // A real-time output paces synthesis; a file takes audio as fast as it comes.
    virtual bool isRealTime() const = 0;
    // A real-time output that starts playing only once it holds this much
    // audio (a sound server's start threshold); 0 plays at once.
    virtual qint64 startFrames() const { return 0; }
    virtual void setPaused(bool paused) { Q_UNUSED(paused); }
    // Drops the audio not yet heard.
    virtual void purge() {}
};
