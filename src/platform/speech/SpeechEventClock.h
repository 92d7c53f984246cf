#pragma once

#include "SpeechScheduledEvent.h"

#include <QPointer>

#include <deque>
#include <functional>

class SpeechOutput;
class SpeechStream;

// The events of a voice's streams, in the order they are heard. Each waits
// for its output's heard position to reach its frame (a file output hears
// what is written); an event whose output is gone fires at once.
class SpeechEventClock
{
public:
    void schedule(const SpeechScheduledEvent &event, SpeechStream *target);
    // espeak-ng reports a last pause past the end of its audio: no event
    // of the stream waits beyond frame.
    void clampStream(qint32 stream, qint64 frame);
    // Hands the events heard by now to fire, in order; fire returns false
    // when the receiver went away, and the rest then wait.
    void fireDue(const std::function<bool(const SpeechScheduledEvent &)> &fire);
    void clear() { m_events.clear(); }

    bool isEmpty() const { return m_events.empty(); }
    // Some event of the stream is still to be heard (its end at least, until it is).
    bool holdsStream(qint32 stream) const;
    // Events still waiting for audio to be heard on a real-time output.
    bool isPlaying() const;

    // The sentence heard last, where a skip counts from.
    qint32 heardStream() const { return m_heardStream; }
    qint32 heardSentence() const { return m_heardSentence; }
    qint32 heardSentenceLength() const { return m_heardSentenceLength; }
    // Where in the heard stream's text the last heard word (or sentence) begins.
    qint32 heardPosition() const { return m_heardPosition; }
    // A skip moved the reading: the next skip counts from there.
    void setHeardPosition(qint32 position) { m_heardPosition = position; }

private:
    struct Pending
    {
        SpeechScheduledEvent event;
        QPointer<SpeechStream> target;
        bool realTime = false;
    };
    std::deque<Pending> m_events;
    qint32 m_heardStream = 0;
    qint32 m_heardSentence = 0;
    qint32 m_heardSentenceLength = 0;
    qint32 m_heardPosition = 0;
};
