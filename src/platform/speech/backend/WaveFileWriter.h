#pragma once

#include "SpeechWaveWriter.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Writes a sound file through libsndfile into a temporary file beside the
// target, which replaces it once closed complete (QSaveFile).
// The container follows the name's extension (".flac", ".ogg" Vorbis,
// ".opus", ".mp3"), at the selected format's rate and channels (Opus at
// 48 kHz, its own rate); any other name is a WAV file of exactly the
// selected format: 8-bit unsigned or 16-bit PCM, mono or stereo, in the
// plain 44-byte RIFF header. A WAV file whose data outgrows what a RIFF
// header can count (4 GiB) becomes an RF64 file when it is closed: its
// data moves 36 bytes on to make room for the 64-bit sizes, which costs a
// pass over the file once, at the end of some six hours of speech.
//
// The encoding and the writing happen on a thread of the writer's own, so
// the voice's thread only hands the bytes over (and waits only when the
// disk falls far behind). A write that failed there (a full disk, say)
// makes the next write() and close() fail, with the reason in German. The written data goes to the disk as it comes,
// so closing a long file does not wait for all of it at once.
class WaveFileWriter : public SpeechWaveWriter
{
public:
    enum class Container { Wav, Flac, Vorbis, Opus, Mp3 };

    // The largest RIFF size (everything after the first 8 bytes) a plain
    // WAV file can state.
    static constexpr qint64 MaxRiffSize = 0xFFFFFFFFll;

    // riffLimit: where a WAV file becomes RF64; a test sets a small one.
    explicit WaveFileWriter(qint64 riffLimit = MaxRiffSize);
    ~WaveFileWriter() override;
    WaveFileWriter(const WaveFileWriter &) = delete;
    WaveFileWriter &operator=(const WaveFileWriter &) = delete;

    static Container containerFor(const QString &path);
    // The PCM a container takes for a selected format.
    static SpeechPcmFormat inputFormat(Container container, const SpeechPcmFormat &selected);

    bool open(const QString &path, const SpeechPcmFormat &format) override;
    bool isOpen() const override { return m_sound != nullptr; }
    SpeechPcmFormat format() const override { return m_input; }
    bool write(const QByteArray &pcm) override;
    bool close() override;
    void discard() override;
    QString errorString() const override;

    struct Sink;

private:
    bool closeSound();
    void startThread();
    // Ends the writer thread: after what is queued (drain) or at once.
    void stopThread(bool drain);
    void run();
    bool writeNow(const QByteArray &pcm);
    // Rewrites the closed WAV file as RF64; false with m_error when that failed.
    bool finishAsRf64(Sink &sink);
    void writeBack();

    std::unique_ptr<Sink> m_file;
    void *m_sound = nullptr;
    Container m_container = Container::Wav;
    SpeechPcmFormat m_input;
    qint64 m_riffLimit;
    qint64 m_dataBytes = 0;   // the PCM bytes of a WAV file written so far
    mutable std::mutex m_mutex;
    QString m_error;   // guarded by m_mutex while the thread runs
    std::thread m_thread;
    std::condition_variable m_work;   // data queued, or the end
    std::condition_variable m_room;   // the queue has room again
    std::deque<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    bool m_ending = false;
    bool m_failed = false;
    // On the writer thread: where the data handed to the disk ends, and
    // where the range before it began.
    qint64 m_writtenBack = 0;
    qint64 m_previousWriteBack = -1;
};
