#pragma once

#include "SpeechPcmFormat.h"

#include <QByteArray>
#include <QString>

// A WAV file written from PCM bytes of one format. The header is final
// when the writer closes or goes.
class SpeechWaveWriter
{
public:
    virtual ~SpeechWaveWriter() = default;

    // Creates (or replaces) the file; false with errorString() when it cannot.
    virtual bool open(const QString &path, const SpeechPcmFormat &format) = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const QByteArray &pcm) = 0;
    virtual void close() = 0;
    virtual QString errorString() const = 0;
};
