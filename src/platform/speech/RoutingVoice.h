#pragma once

#include "SpeechVoice.h"

class DispatcherVoice;
class SpVoice;

// The document window's voice: every voice the desktop offers in one
// list, espeak-ng's first (a stored index keeps naming the same voice),
// then speech-dispatcher's, then the neural ones ("piper:"). It speaks
// with whichever voice the chosen token belongs to; the outputs and file
// streams are the engine voice's. It is ready with the engine; the voices
// of speech-dispatcher join the list when they are listed (voicesChanged).
class RoutingVoice : public SpeechVoice
{
    Q_OBJECT
public:
    explicit RoutingVoice(QObject *parent = nullptr);

    // Starts both engines' start-up (the back end's plugin, the connection
    // to speech-dispatcher) off the caller's thread.
    static void startEngines(const QString &piperVoiceFolder = QString());

    SpVoice *engineVoice() const { return m_engine; }
    DispatcherVoice *dispatcherVoice() const { return m_dispatcher; }

    bool isReady() const override;
    SpObjectTokens GetVoices(const QString &requiredAttributes = {}, const QString &optionalAttributes = {}) const override;
    SpObjectTokens GetAudioOutputs(const QString &requiredAttributes = {}, const QString &optionalAttributes = {}) const override;
    SpObjectToken Voice() const override;
    bool setVoice(const SpObjectToken &voice) override;
    SpObjectToken AudioOutput() const override;
    bool setAudioOutput(const SpObjectToken &output) override;
    SpeechStream *AudioOutputStream() const override;
    bool setAudioOutputStream(SpeechStream *stream) override;
    void setAllowAudioOutputFormatChangesOnNextSet(bool allow) override;
    bool speaksToFiles() const override;
    SpObjectToken fileVoiceInstead() const override;

    int Rate() const override;
    bool setRate(int rate) override;
    int Volume() const override;
    bool setVolume(int volume) override;

    int Speak(const QString &text, qint32 flags) override;
    bool Pause() override;
    bool Resume() override;
    int Skip(const QString &type, int count) override;
    bool WaitUntilDone(int msTimeout) override;
    QString errorString() const override;

private:
    SpeechVoice *active() const;
    void forward(SpeechVoice *voice);

    SpVoice *m_engine;
    DispatcherVoice *m_dispatcher;
    bool m_useDispatcher = false;
    bool m_fileOnEngine = false;   // the last Speak was a file's, on the engine
};
