#pragma once

#include <QByteArray>

#include <memory>

class SynthesisChannel;

// One piece of text for the synthesis worker, with the settings of the
// voice that asked for it (the worker serves all voices in turn). One
// without a channel (and not ending a session) loads the Piper voice it
// names ahead of its first sentence.
struct SynthesisRequest
{
    std::shared_ptr<SynthesisChannel> channel;
    quint64 generation = 0;
    int pieceId = 0;
    QByteArray voiceName;      // espeak-ng voice name, e.g. "de+Annie"
    int wordsPerMinute = 175;
    int pitch = 50;
    QByteArray text;           // UTF-8, no NUL inside
    bool ssml = false;
    bool speakPunctuation = false;
    bool endPause = false;     // the pause after a sentence end at the text's end
    // Nonzero: spoken by a synthesizer started afresh for this session (one
    // file), so that the same text gives the same audio.
    quint64 session = 0;
    bool endsSession = false;  // no text: the session's synthesizer goes
};
