#pragma once

#include <QString>
#include <QVector>

// A sound file read as 16-bit interleaved samples, block by block.
class SpeechWaveReader
{
public:
    virtual ~SpeechWaveReader() = default;

    // False when the file is missing or no sound file that can be played;
    // errorString() then says why, in the user's words.
    virtual bool open(const QString &path) = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual bool atEnd() const = 0;
    // Up to maxFrames frames; empty at the end.
    virtual QVector<qint16> read(int maxFrames) = 0;
    virtual QString errorString() const = 0;
};
