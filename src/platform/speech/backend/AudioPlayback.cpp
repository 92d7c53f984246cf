#include "AudioPlayback.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>

#include <atomic>

namespace {

// Closing a sink leaves a drain request with the sound server; Qt
// Multimedia 6.4 tears its PulseAudio context down at exit without waiting
// for it, and an answer arriving then aborts the process. So the last
// close is remembered, and the application's teardown gives the server a
// moment to answer when a sink was closed just before.
std::atomic<qint64> lastSinkClose{-1};
QElapsedTimer &processClock()
{
    static QElapsedTimer clock = [] { QElapsedTimer c; c.start(); return c; }();
    return clock;
}

void letClosedSinksSettle()
{
    constexpr qint64 settleMs = 150;
    const qint64 closedAt = lastSinkClose.load();
    if (closedAt < 0)
        return;
    const qint64 left = closedAt + settleMs - processClock().elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
}

void watchTeardown()
{
    static const bool registered = [] {
        processClock();
        qAddPostRoutine(letClosedSinksSettle);
        return true;
    }();
    Q_UNUSED(registered);
}

// Qt 6.4's PulseAudio sink runs the whole event loop in its destructor:
// deleted inside a Speak or Stop, every key, timer and repaint waiting
// meanwhile would run in the middle of it (a Speak inside a Stop's purge
// freed the jobs the purge was walking). A sink is stopped at once, which
// silences it, and deleted once control is back in the event loop.
void retire(std::unique_ptr<QAudioSink> sink)
{
    if (!sink)
        return;
    // Stopping alone lets the sound server drain what it holds; the reset
    // drops it, so the sound ends now, as it does when the sink goes.
    sink->reset();
    sink->stop();
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()
        && sink->thread() == QThread::currentThread())
        sink.release()->deleteLater();
}

QAudioDevice systemDevice(const SpeechOutputDevice &device)
{
    if (device.isNull())
        return QMediaDevices::defaultAudioOutput();
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        if (QString::fromUtf8(d.id()) == device.id)
            return d;
    return QAudioDevice();
}

} // namespace

AudioPlayback::AudioPlayback() = default;

AudioPlayback::~AudioPlayback()
{
    close();
}

QList<SpeechOutputDevice> AudioPlayback::devices()
{
    QList<SpeechOutputDevice> list;
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        list.append(SpeechOutputDevice{QString::fromUtf8(d.id()), d.description()});
    return list;
}

void AudioPlayback::setDevice(const SpeechOutputDevice &device)
{
    if (device.id == m_device.id)
        return;
    m_device = device;
    m_reopen = true;
}

void AudioPlayback::setFormat(const SpeechPcmFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    m_reopen = true;
}

bool AudioPlayback::isOpen() const
{
    return m_sink && m_io;
}

bool AudioPlayback::open()
{
    if (m_reopen && m_handed <= heardFrames() && m_pending.size() == m_pendingStart)
        close();
    if (isOpen())
        return true;
    const QAudioDevice device = systemDevice(m_device);
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(m_format.sampleRate);
    format.setChannelCount(m_format.channels);
    format.setSampleFormat(m_format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    watchTeardown();
    retire(std::move(m_sink));
    m_sink = std::make_unique<QAudioSink>(device, format);
    // Small enough that a purge or pause is heard at once, big enough for
    // the 10 ms feeding interval.
    m_sink->setBufferSize(m_format.bytesPerFrame() * m_format.sampleRate / 5);
    m_io = m_sink->start();
    if (!m_io) {
        retire(std::move(m_sink));
        return false;
    }
    m_reopen = false;
    m_suspended = false;
    m_written = m_handed = m_heard = 0;
    updateSuspension();
    return true;
}

void AudioPlayback::close()
{
    if (m_sink) {
        retire(std::move(m_sink));
        lastSinkClose.store(processClock().elapsed());
    }
    m_io = nullptr;
    m_pending.clear();
    m_pendingStart = 0;
    m_written = m_handed = m_heard = 0;
}

void AudioPlayback::write(const QByteArray &pcm)
{
    if (!isOpen() || pcm.isEmpty())
        return;
    if (m_pendingStart > 0 && m_pendingStart == m_pending.size()) {
        m_pending.clear();
        m_pendingStart = 0;
    }
    m_pending.append(pcm);
    m_written += pcm.size() / m_format.bytesPerFrame();
}

void AudioPlayback::feed()
{
    // Nothing goes to a suspended sink: a write there marks it active
    // again while the server still holds it, and the resume would be lost.
    if (!isOpen() || m_paused || m_pendingStart >= m_pending.size())
        return;
    const qsizetype bpf = m_format.bytesPerFrame();
    qsizetype free = m_sink->bytesFree();
    qsizetype n = qMin(free, m_pending.size() - m_pendingStart);
    n -= n % bpf;
    if (n <= 0)
        return;
    const qint64 done = m_io->write(m_pending.constData() + m_pendingStart, n);
    if (done > 0) {
        m_pendingStart += done;
        m_handed += done / bpf;
    }
    if (m_pendingStart > (1 << 20) && m_pendingStart * 2 > m_pending.size()) {
        m_pending.remove(0, m_pendingStart);
        m_pendingStart = 0;
    }
}

qint64 AudioPlayback::heardFrames() const
{
    if (!isOpen())
        return 0;
    // Asking the sound server takes its lock; once all that was handed over
    // is heard, nothing new can be.
    if (m_heard >= m_handed)
        return m_handed;
    const qint64 played = (m_sink->processedUSecs() * m_format.sampleRate + 500000) / 1000000;
    // The clock counts in microseconds: within a millisecond of the end is the end.
    m_heard = played + m_format.sampleRate / 1000 >= m_handed ? m_handed : played;
    return m_heard;
}

qint64 AudioPlayback::startFrames() const
{
    // PulseAudio starts a stream, and restarts one that ran dry, once it
    // holds its whole buffer (Qt leaves the start threshold at its default).
    return m_sink ? m_sink->bufferSize() / qMax<qsizetype>(1, m_format.bytesPerFrame()) : 0;
}

void AudioPlayback::setPaused(bool paused)
{
    m_paused = paused;
    updateSuspension();
}

void AudioPlayback::purge()
{
    // With nothing left to hear the connection stays, so the next stream
    // starts without reconnecting.
    if (m_handed <= heardFrames() && m_pendingStart >= m_pending.size())
        return;
    close();
}

void AudioPlayback::updateSuspension()
{
    if (!m_sink)
        return;
    if (m_paused && !m_suspended && m_sink->state() != QAudio::StoppedState) {
        m_sink->suspend();
        m_suspended = true;
    } else if (!m_paused && m_suspended) {
        // Resumed by what this playback did, not by the state the sink
        // reports: a sink that calls itself active may still be held.
        if (m_sink->state() != QAudio::SuspendedState)
            m_sink->suspend();
        m_sink->resume();
        m_suspended = false;
    }
}
