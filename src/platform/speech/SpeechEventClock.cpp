/*
 * Keeps speech events in a queue and hands each to a callback when its frame has been heard.
 * Events for a real-time output wait for that output's heard position; the others fire as soon as
 * they reach the front. Firing also updates the record of the stream, sentence and position last
 * heard.
 */
#include "SpeechEventClock.h"

#include "SpeechOutput.h"
#include "SpeechVoice.h"

#include <algorithm>

namespace {
SpeechOutput *outputOf(SpeechStream *stream)
{
    return dynamic_cast<SpeechOutput *>(stream);
}
}

void SpeechEventClock::schedule(const SpeechScheduledEvent &event, SpeechStream *target)
{
    const SpeechOutput *out = outputOf(target);
    m_events.push_back(Pending{event, target, out && out->isRealTime()});
}

// Walks from the back and stops at the first event of another stream, so it relies on the stream's
// events being the last ones queued. With a limit of 1000, events at 900 and 1200 end up at 900
// and 1000.
void SpeechEventClock::clampStream(qint32 stream, qint64 frame)
{
    for (auto it = m_events.rbegin(); it != m_events.rend() && it->event.stream == stream; ++it)
        it->event.frame = qMin(it->event.frame, frame);
}

bool SpeechEventClock::isPlaying() const
{
    return std::any_of(m_events.begin(), m_events.end(), [](const Pending &p) { return p.realTime && p.target; });
}

bool SpeechEventClock::holdsStream(qint32 stream) const
{
    return std::any_of(m_events.begin(), m_events.end(), [stream](const Pending &p) { return p.event.stream == stream; });
}

void SpeechEventClock::fireDue(const std::function<bool(const SpeechScheduledEvent &)> &fire)
{
    // The heard position costs a round to the sound server: once per pass.
    SpeechOutput *heardOf = nullptr;
    qint64 heard = 0;
    while (!m_events.empty()) {
        const Pending &front = m_events.front();
        if (front.realTime && front.target) {
            SpeechOutput *out = outputOf(front.target);
            if (out && out != heardOf) {
                heardOf = out;
                heard = out->heardFrames();
            }
            // An event at frame 1000 fires once 1000 frames are heard. One not yet due holds back
            // everything behind it, which keeps the order.
            if (out && heard < front.event.frame)
                break;
        }
        // Copied and removed before the callback runs, so the callback may change the queue; an
        // event for which it returns false is already gone.
        const SpeechScheduledEvent event = front.event;
        m_events.pop_front();
        if (event.kind == SpeechScheduledEvent::StartStream) {
            m_heardStream = event.stream;
            m_heardSentence = m_heardSentenceLength = m_heardPosition = -1;
        } else if (event.kind == SpeechScheduledEvent::Sentence) {
            m_heardStream = event.stream;
            m_heardSentence = m_heardPosition = event.position;
            m_heardSentenceLength = event.length;
        } else if (event.kind == SpeechScheduledEvent::Word && event.stream == m_heardStream) {
            m_heardPosition = event.position;
        }
        if (!fire(event))
            return;
    }
}
