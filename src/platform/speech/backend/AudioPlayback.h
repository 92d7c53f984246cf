#pragma once

#include "SpeechPlayback.h"

#include <QList>

#include <memory>

class QAudioSink;
class QIODevice;

// One voice's playback on a system audio device through a QAudioSink in
// push mode. It buffers what the sink cannot take yet and reports the
// frames heard from the sink's played position, which stops while paused
// and while the sink has run dry between streams. The connection stays
// open between streams, so a new one starts at once; a purge of unheard
// audio discards it with everything unplayed.
class AudioPlayback : public SpeechPlayback
{
public:
    AudioPlayback();
    ~AudioPlayback() override;
    AudioPlayback(const AudioPlayback &) = delete;
    AudioPlayback &operator=(const AudioPlayback &) = delete;

    // The system's audio outputs, by their sound server ids.
    static QList<SpeechOutputDevice> devices();

    void setDevice(const SpeechOutputDevice &device) override;
    void setFormat(const SpeechPcmFormat &format) override;
    SpeechPcmFormat format() const override { return m_format; }

    bool open() override;
    bool isOpen() const override;
    void write(const QByteArray &pcm) override;
    qint64 writtenFrames() const override { return m_written; }
    qint64 heardFrames() const override;
    qint64 startFrames() const override;
    void setPaused(bool paused) override;
    void purge() override;
    void feed() override;

private:
    void close();
    void updateSuspension();

    SpeechOutputDevice m_device;   // null: the default output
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
    bool m_suspended = false;   // this playback suspended the sink
};
