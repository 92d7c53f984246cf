#pragma once

#include "SpeechPcmFormat.h"

#include <QByteArray>
#include <QString>

// A sound file written from PCM bytes. The file appears under its name
// only when it is closed complete; until then a file it replaces stays as
// it was.
class SpeechWaveWriter
{
public:
    virtual ~SpeechWaveWriter() = default;

    // Creates the file for the selected format; false with errorString()
    // when it cannot. The name's extension may choose a compressed
    // container, which takes the PCM that format() tells.
    virtual bool open(const QString &path, const SpeechPcmFormat &format) = 0;
    virtual bool isOpen() const = 0;
    // The PCM that write() takes: the selected format for a WAV file.
    virtual SpeechPcmFormat format() const = 0;
    virtual bool write(const QByteArray &pcm) = 0;
    // Finishes the file and puts it in place; false with errorString() when
    // that failed, and nothing is left of it then.
    virtual bool close() = 0;
    // Drops what was written; a file of that name stays as it was.
    virtual void discard() = 0;
    virtual QString errorString() const = 0;
};
