#pragma once

#include "SpeechVoiceInfo.h"
#include "SynthesisRequest.h"

#include <QList>

class SynthesisOutput;

// The synthesis library behind the engine's worker. Only the worker's
// thread calls it, one request at a time.
class SpeechSynthesizer
{
public:
    virtual ~SpeechSynthesizer() = default;

    // Starts the library; false when it cannot speak.
    virtual bool initialize() = 0;
    // Valid after a successful initialize().
    virtual int sampleRate() const = 0;
    // German and its variants first, then the other languages; every
    // description unique.
    virtual QList<SpeechVoiceInfo> voices() const = 0;
    // Speaks request.text with the request's settings into output; false
    // when the library failed.
    virtual bool synthesize(const SynthesisRequest &request, SynthesisOutput &output) = 0;
};
