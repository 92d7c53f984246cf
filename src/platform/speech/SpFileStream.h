#pragma once

#include "SpeechOutput.h"
#include "SpeechVoice.h"

#include <QString>

#include <memory>

class SpeechWaveWriter;

// A sound file the voice speaks into, in the format Format.Type names at
// Open: a WAV file of 8-bit unsigned or 16-bit PCM, mono or stereo (RF64
// once its data outgrows the 4 GiB a RIFF header can count); a name
// ending in ".flac", ".ogg", ".opus" or ".mp3" gets that container at the
// format's rate and channels. The file takes its name only once closed
// complete, so a file it replaces stays whole until then.
class SpFileStream : public SpeechStream, public SpeechOutput
{
    Q_OBJECT
public:
    // Open modes (SpeechStreamFileMode).
    enum { SSFMOpenForRead = 0, SSFMOpenReadWrite = 1, SSFMCreate = 2, SSFMCreateForWrite = 3 };

    explicit SpFileStream(QObject *parent = nullptr);
    ~SpFileStream() override;

    // Creates (or replaces) the file for writing; only SSFMCreateForWrite
    // and SSFMCreate are supported. events is accepted for the callers'
    // form: the voice reports events whatever it writes to. Fails without
    // the speech back end.
    bool Open(const QString &path, int mode, bool events);
    // Finishes the file and puts it in place; false (with errorString())
    // when it or a write before failed, and then no file is left.
    bool Close();
    // Drops what was written; a file of that name stays as it was.
    void Discard();
    // Whether a write has failed since Open.
    bool hasFailed() const { return m_failed; }
    bool isOpen() const;
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    SpeechPcmFormat pcmFormat() const override;
    bool prepare() override { return isOpen(); }
    bool write(const QByteArray &pcm) override;
    qint64 writtenFrames() const override { return m_frames; }
    qint64 heardFrames() const override { return m_frames; }
    bool isRealTime() const override { return false; }

private:
    std::unique_ptr<SpeechWaveWriter> m_file;
    SpeechPcmFormat m_format;
    QString m_path;
    QString m_error;
    qint64 m_frames = 0;
    bool m_failed = false;
};
