#pragma once

#include "SynthesisChunk.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// The hand-over between the synthesis worker and one voice. The worker
// pushes chunks from its thread; the voice takes them on its own thread,
// either when the queued notification arrives or while it waits for the
// end of the speech. A purge raises the generation: the worker stops the
// running synthesis at its next callback and stale chunks are dropped.
class SynthesisChannel
{
public:
    // receiver->pump() is invoked (queued) when chunks arrive on an empty queue.
    explicit SynthesisChannel(QObject *receiver);

    quint64 generation() const { return m_generation.load(); }
    quint64 purge();
    bool isCurrent(quint64 generation) const { return generation == m_generation.load(); }

    void push(SynthesisChunk chunk);
    static constexpr int MaxJoinedSamples = 1 << 16;
    // The voice is told of queued chunks (pump(), waitForChunk()) once they
    // hold this many samples or end a piece. 0: at once, for an output that
    // is heard. A file takes its audio in larger runs: waking the voice for
    // every chunk of a long text cost the synthesizer a tenth of its time.
    void setWakeSamples(int samples);
    std::deque<SynthesisChunk> takeAll();
    // Waits until the queued chunks are due (see setWakeSamples) or
    // msTimeout passes.
    bool waitForChunk(int msTimeout);
    // The voice is going away: no more notifications.
    void detach();

private:
    bool isDue() const;   // under the lock
    void tellReceiver();  // under the lock

    std::atomic<quint64> m_generation{1};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<SynthesisChunk> m_chunks;
    qsizetype m_queuedSamples = 0;
    bool m_queuedPieceEnd = false;
    int m_wakeSamples = 0;
    bool m_notified = false;
    QObject *m_receiver;  // cleared by detach() before the voice goes
};
