#pragma once

#include "SpeechPcmFormat.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QObject>

#include <memory>

class QAudioSink;
class QIODevice;

// One voice's playback on a system audio device through a QAudioSink in
// push mode. It buffers what the sink cannot take yet and reports the
// frames heard from the sink's played position, which stops while paused
// and while the sink has run dry between streams. The connection stays
// open between streams, so a new one starts at once; a purge of unheard
// audio discards it with everything unplayed.
class AudioPlayback : public QObject
{
    Q_OBJECT
public:
    explicit AudioPlayback(QObject *parent = nullptr);
    ~AudioPlayback() override;

    // A null device is the system's default output. Takes effect when the
    // playback is next idle.
    void setDevice(const QAudioDevice &device);
    void setFormat(const SpeechPcmFormat &format);
    SpeechPcmFormat format() const { return m_format; }

    bool open();
    bool isOpen() const;
    void write(const QByteArray &pcm);
    qint64 writtenFrames() const { return m_written; }
    qint64 heardFrames() const;
    void setPaused(bool paused);
    void purge();

    // Moves buffered audio into the sink as far as it takes it.
    void feed();

signals:
    // Audio reached the playback; frames counts this session.
    void audioWritten(qint64 frames);

private:
    void close();
    void updateSuspension();

    QAudioDevice m_device;
    bool m_defaultDevice = true;
    SpeechPcmFormat m_format;
    bool m_reopen = false;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_io = nullptr;
    QByteArray m_pending;
    qsizetype m_pendingStart = 0;
    qint64 m_written = 0;      // frames accepted from the voice this session
    qint64 m_handed = 0;       // frames handed to the sink
    mutable qint64 m_heard = 0;   // the heard position last asked for
    bool m_paused = false;
};
