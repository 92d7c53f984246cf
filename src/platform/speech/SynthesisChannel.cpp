/*
 * Queues chunks under one mutex and wakes the voice only when the queue turns from not due to due.
 * push() and setWakeSamples() make that comparison, takeAll() empties the queue and allows the
 * next notification, and purge() and detach() outdate whatever the worker still sends.
 */
#include "SynthesisChannel.h"

#include <QMetaObject>

#include <chrono>

SynthesisChannel::SynthesisChannel(QObject *receiver) : m_receiver(receiver) {}

quint64 SynthesisChannel::purge()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunks.clear();
    m_queuedSamples = 0;
    m_queuedPieceEnd = false;
    // Raised under the lock that push() holds for its check, so no stale chunk can slip in after
    // the clear.
    return ++m_generation;
}

void SynthesisChannel::setWakeSamples(int samples)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool wasDue = isDue();
        m_wakeSamples = qMax(0, samples);
        if (wasDue || !isDue())
            return;
        tellReceiver();
    }
    m_ready.notify_all();
}

bool SynthesisChannel::isDue() const
{
    // A piece end or a failure is due however few samples are queued; at a threshold of 0 one
    // chunk is enough.
    return !m_chunks.empty() && (m_queuedPieceEnd || m_queuedSamples >= m_wakeSamples);
}

void SynthesisChannel::tellReceiver()
{
    // Posted under the lock: detach() cannot pass while the receiver
    // is being notified, and a posted event dies with its receiver.
    if (!m_notified && m_receiver) {
        m_notified = true;
        QMetaObject::invokeMethod(m_receiver, "pump", Qt::QueuedConnection);
    }
}

void SynthesisChannel::push(SynthesisChunk chunk)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (chunk.generation != m_generation.load())
            return;
        const bool wasDue = isDue();
        m_queuedSamples += chunk.samples.size();
        m_queuedPieceEnd = m_queuedPieceEnd || chunk.pieceEnd || chunk.failed;
        // While the voice is behind, join the chunks of a piece: fewer and
        // larger hand-overs; while it keeps up, each goes on at once.
        SynthesisChunk *last = m_chunks.empty() ? nullptr : &m_chunks.back();
        // Queued chunks share the current generation, so the piece id is enough to match them. The
        // size is tested before joining: a chunk of 65000 samples still takes 2000 more, and at
        // 67000 the next one starts anew.
        if (last && last->pieceId == chunk.pieceId && !last->pieceEnd && !last->failed
            && last->samples.size() < MaxJoinedSamples) {
            last->samples += chunk.samples;
            last->events += chunk.events;
            last->pieceEnd = chunk.pieceEnd;
            last->failed = chunk.failed;
        } else {
            m_chunks.push_back(std::move(chunk));
        }
        if (wasDue || !isDue())
            return;
        tellReceiver();
    }
    m_ready.notify_all();
}

std::deque<SynthesisChunk> SynthesisChannel::takeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<SynthesisChunk> out;
    out.swap(m_chunks);
    m_queuedSamples = 0;
    m_queuedPieceEnd = false;
    // Until this reset at most one pump() is posted, however often the queue turns due.
    m_notified = false;
    return out;
}

bool SynthesisChannel::waitForChunk(int msTimeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns at once when chunks are already due, and false if they still are not at the timeout.
    return m_ready.wait_for(lock, std::chrono::milliseconds(msTimeout), [this] { return isDue(); });
}

void SynthesisChannel::detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiver = nullptr;
    m_chunks.clear();
    m_queuedSamples = 0;
    m_queuedPieceEnd = false;
    ++m_generation;
}
