#pragma once

#include "SpeechPcmFormat.h"

#include <QByteArray>

// Turns the synthesizer's (or a wave file's) 16-bit samples into the bytes
// of an output format. One converter serves a stream at a time: flush()
// hands out what it still holds and ends the stream; input after it starts
// a new one. Empty input is no input (never the end of the stream).
class SpeechConverter
{
public:
    virtual ~SpeechConverter() = default;

    // frames of interleaved input samples
    virtual QByteArray convert(const qint16 *samples, int frames) = 0;
    virtual QByteArray flush() = 0;
    virtual void setGain(double gain) = 0;
    // Ready for a new stream with the same formats, at normal speed.
    virtual void clear() = 0;
    virtual void setSpeed(double speed) = 0;
    virtual bool converts(int inputRate, int inputChannels, const SpeechPcmFormat &output) const = 0;
    // Output frames per input frame.
    virtual double ratio() const = 0;
};
