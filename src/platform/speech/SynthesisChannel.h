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
    std::deque<SynthesisChunk> takeAll();
    // Waits until a chunk is queued or msTimeout passes.
    bool waitForChunk(int msTimeout);
    // The voice is going away: no more notifications.
    void detach();

private:
    std::atomic<quint64> m_generation{1};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<SynthesisChunk> m_chunks;
    bool m_notified = false;
    QObject *m_receiver;  // cleared by detach() before the voice goes
};
