#pragma once

#include "SpeechSynthesizer.h"

#include <QByteArray>

// The synthesizer over espeak-ng. The library keeps process-wide state
// and is not thread-safe: one instance, used from one thread. It is never
// terminated (its termination hangs on its own helper thread).
class EspeakSynthesizer : public SpeechSynthesizer
{
public:
    EspeakSynthesizer() = default;
    EspeakSynthesizer(const EspeakSynthesizer &) = delete;
    EspeakSynthesizer &operator=(const EspeakSynthesizer &) = delete;

    bool initialize() override;
    int sampleRate() const override { return m_sampleRate; }
    QList<SpeechVoiceInfo> voices() const override { return m_voices; }
    bool synthesize(const SynthesisRequest &request, SynthesisOutput &output) override;

private:
    void listVoices();
    void applySettings(const SynthesisRequest &request);

    int m_sampleRate = 0;
    QList<SpeechVoiceInfo> m_voices;
    // Settings last handed to espeak-ng.
    QByteArray m_currentVoice;
    int m_currentRate = -1;
    int m_currentPitch = -1;
    int m_currentPunctuation = -1;
};
