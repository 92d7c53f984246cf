#pragma once

#include "SpeechPcmFormat.h"
#include "SpeechOutputDevice.h"

#include <QList>
#include <QtPlugin>

#include <memory>

class SpeechConverter;
class SpeechPlayback;
class SpeechSynthesizer;
class SpeechWaveReader;
class SpeechWaveWriter;

// The entry point of the speech back end's plugin: it makes the parts
// that use the synthesis, audio and sound file libraries. The program
// links none of those libraries; they come with the plugin.
class SpeechBackend
{
public:
    virtual ~SpeechBackend() = default;

    virtual std::unique_ptr<SpeechSynthesizer> createSynthesizer() = 0;
    // A synthesizer in a process of its own, started afresh, for speech
    // that must be the same for the same text (a file): the library keeps
    // state from one text to the next. Null when there is none.
    virtual std::unique_ptr<SpeechSynthesizer> createIsolatedSynthesizer() = 0;
    // speed time-stretches (1: as synthesized), gain scales the loudness.
    virtual std::unique_ptr<SpeechConverter> createConverter(int inputRate, int inputChannels,
                                                             const SpeechPcmFormat &output, double speed,
                                                             double gain) = 0;
    virtual std::unique_ptr<SpeechWaveReader> createWaveReader() = 0;
    virtual std::unique_ptr<SpeechWaveWriter> createWaveWriter() = 0;
    virtual std::unique_ptr<SpeechPlayback> createPlayback() = 0;
    // The system's audio outputs now.
    virtual QList<SpeechOutputDevice> audioOutputs() = 0;
};

#define SpeechBackend_iid "org.vorlesa.SpeechBackend/1"
Q_DECLARE_INTERFACE(SpeechBackend, SpeechBackend_iid)
