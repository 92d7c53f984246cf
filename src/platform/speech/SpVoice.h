#pragma once

#include "SpeechPcmFormat.h"
#include "SpeechScheduledEvent.h"
#include "SpeechScheduler.h"
#include "SpeechVoice.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class SpeechBackend;
class SpeechEngine;
class SpeechOutput;
class SpMMAudioOut;
class SynthesisChannel;

// The engine's voice over espeak-ng, reached through the speech back end's
// plugin; without it the voice has no voices and every Speak fails. Speak
// queues a stream and returns at once; the shared synthesis worker renders
// it piece by piece, a little ahead of playback, and every event fires when
// its audio is heard on the output (for a file stream: when it is written).
// The voice itself keeps the settings and the outputs and turns the event
// clock's events into signals; its scheduler does the queue and the audio.
class SpVoice : public SpeechVoice
{
    Q_OBJECT
public:
    explicit SpVoice(QObject *parent = nullptr);
    ~SpVoice() override;

    SpObjectTokens GetVoices(const QString &requiredAttributes = {}, const QString &optionalAttributes = {}) const override;
    SpObjectTokens GetAudioOutputs(const QString &requiredAttributes = {}, const QString &optionalAttributes = {}) const override;

    bool isReady() const override { return m_ready; }
    SpObjectToken Voice() const override;
    bool setVoice(const SpObjectToken &voice) override;
    SpObjectToken AudioOutput() const override { return m_audioOutputToken; }
    bool setAudioOutput(const SpObjectToken &output) override;
    SpeechStream *AudioOutputStream() const override;
    bool setAudioOutputStream(SpeechStream *stream) override;
    void setAllowAudioOutputFormatChangesOnNextSet(bool allow) override { m_allowFormatChanges = allow; }
    bool AllowAudioOutputFormatChangesOnNextSet() const { return m_allowFormatChanges; }

    int Rate() const override { return m_rate; }
    bool setRate(int rate) override;
    int Volume() const override { return m_volume; }
    bool setVolume(int volume) override;

    int Speak(const QString &text, qint32 flags) override;
    QString errorString() const override { return m_error; }
    bool Pause() override;
    bool Resume() override;
    int Skip(const QString &type, int count) override;
    bool WaitUntilDone(int msTimeout) override;

    bool isPaused() const { return m_paused; }
    // True while speech is queued, playing or has events still to fire.
    bool isBusy() const;

    // The synthesizer's words per minute and the time-stretch that together
    // give a rate of -10..10 (10: three times the default speed, -10: a third).
    static void rateToSpeed(int rate, int *wordsPerMinute, double *stretch);

    // Starts the engine's initialisation (loading the back end's plugin,
    // the library and its voice list) on its worker now. Voices made before
    // it is done report isReady() false until then; whatever needs the
    // engine before that starts it and waits. piperVoiceFolder: where the
    // Piper voices are (empty: the default folder).
    static void startEngine(const QString &piperVoiceFolder = QString());

public slots:
    void pump();

private:
    SpeechOutput *outputOf(SpeechStream *stream) const;
    SpeechScheduler::Services schedulerServices();
    void purge();
    // Takes the synthesized chunks, hands audio on and fires the events due.
    void serviceOnce();
    void emitEvent(const SpeechScheduledEvent &event);
    void updateTimer();
    void prepareConverter();
    // Takes the engine's back end and default voice once it is initialised.
    void adoptEngine();
    void ensureReady() const;
    SpObjectToken tokenForVoiceName(const QString &name) const;

    std::shared_ptr<SpeechEngine> m_engine;
    SpeechBackend *m_backend = nullptr;
    bool m_ready = false;
    std::shared_ptr<SynthesisChannel> m_channel;
    std::unique_ptr<SpeechScheduler> m_scheduler;
    SpMMAudioOut *m_audioOut;
    QPointer<SpeechStream> m_output;
    SpObjectToken m_voice;
    SpObjectToken m_audioOutputToken;
    bool m_allowFormatChanges = true;
    int m_rate = 0;
    int m_volume = 100;
    QString m_error;   // why the last Speak failed
    bool m_paused = false;
    qint32 m_nextStream = 1;
    QTimer m_timer;
};
