#pragma once

#include "SpeechSynthesizer.h"

#include <QString>

#include <sys/types.h>

// A synthesizer in a process of its own (vorlesa-synthesizer), started
// afresh: the same texts in the same order give the same audio, whatever
// the program spoke before. It lists no voices (the engine's own
// synthesizer does). Once the process has gone, or a piece was dropped
// half-way, every request fails.
class SynthesizerProcess : public SpeechSynthesizer
{
public:
    // The helper program beside the speech back end's plugin; empty when
    // there is none.
    static QString helperProgram();

    explicit SynthesizerProcess(QString program);
    ~SynthesizerProcess() override;
    SynthesizerProcess(const SynthesizerProcess &) = delete;
    SynthesizerProcess &operator=(const SynthesizerProcess &) = delete;

    bool initialize() override;
    int sampleRate() const override { return m_sampleRate; }
    QList<SpeechVoiceInfo> voices() const override { return {}; }
    bool synthesize(const SynthesisRequest &request, SynthesisOutput &output) override;

private:
    void stop();

    QString m_program;
    int m_socket = -1;
    pid_t m_pid = -1;
    int m_sampleRate = 0;
};
