#pragma once

#include "SpeechTypes.h"

#include <QString>

// An event waiting for its audio to be heard: it fires once the output's
// heard position reaches frame.
struct SpeechScheduledEvent
{
    enum Kind { StartStream, EndStream, Word, Sentence, VoiceChange, Bookmark, Phoneme };
    Kind kind = Word;
    qint64 frame = 0;
    qint32 stream = 0;
    qint64 streamPosition = 0;   // bytes of the stream's audio before the event
    qint32 position = 0;
    qint32 length = 0;
    QString text;                // bookmark name
    SpObjectToken token;         // new voice
    qint32 duration = 0;         // phoneme duration in ms
    qint16 phoneId = 0;
};
