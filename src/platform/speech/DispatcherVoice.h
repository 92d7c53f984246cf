#pragma once

#include "DispatcherBackend.h"
#include "DispatcherService.h"
#include "DispatcherText.h"
#include "SpeechVoice.h"

#include <QTimer>

#include <deque>
#include <memory>

// A voice of speech-dispatcher behind the document window's voice
// interface. Each stream goes out as SSML messages of a few sentences,
// one at a time, with a mark before every word; a word is highlighted
// (Word) when speech-dispatcher reports its mark. A module that reports no
// marks gets one sentence per message, without marks, and the sentence is
// highlighted when its message begins; the voice says so once (notice).
//
// Pause ends the message and Resume speaks again from the word last heard;
// a sentence skip does the same from the sentence it lands on. When
// speech-dispatcher goes during a reading, the reading ends (EndStream)
// and readingFailed says why.
class DispatcherVoice : public SpeechVoice, private DispatcherService::Owner
{
    Q_OBJECT
public:
    // How many characters of whole sentences a message holds at most.
    static constexpr int MessageChars = 600;

    explicit DispatcherVoice(QObject *parent = nullptr);
    ~DispatcherVoice() override;

    // Token ids of speech-dispatcher's voices: "spd:<module>/<voice>".
    static bool isDispatcherToken(const SpObjectToken &token);
    // The user's words for a module's voice: "German (espeak-ng)".
    static QString descriptionOf(const DispatcherVoiceInfo &voice);
    // The language of one of its tokens ("de"), empty for another.
    static QString languageOf(const SpObjectToken &token);
    // Rate -10..10 and volume 0..100 in speech-dispatcher's -100..100.
    static int dispatcherRate(int rate) { return qBound(-100, rate * 10, 100); }
    static int dispatcherVolume(int volume) { return qBound(-100, volume * 2 - 100, 100); }

    bool isReady() const override;
    SpObjectTokens GetVoices(const QString &requiredAttributes = {}, const QString &optionalAttributes = {}) const override;
    SpObjectTokens GetAudioOutputs(const QString & = {}, const QString & = {}) const override { return {}; }
    SpObjectToken Voice() const override { return m_voiceToken; }
    bool setVoice(const SpObjectToken &voice) override;
    // speech-dispatcher plays on the output it is set up for.
    SpObjectToken AudioOutput() const override { return {}; }
    bool setAudioOutput(const SpObjectToken &) override { return true; }
    SpeechStream *AudioOutputStream() const override { return nullptr; }
    bool setAudioOutputStream(SpeechStream *stream) override { return stream == nullptr; }
    void setAllowAudioOutputFormatChangesOnNextSet(bool) override {}
    bool speaksToFiles() const override { return false; }

    int Rate() const override { return m_rate; }
    bool setRate(int rate) override;
    int Volume() const override { return m_volume; }
    bool setVolume(int volume) override;

    int Speak(const QString &text, qint32 flags) override;
    bool Pause() override;
    bool Resume() override;
    int Skip(const QString &type, int count) override;
    bool WaitUntilDone(int msTimeout) override;
    QString errorString() const override { return m_error; }

    bool isBusy() const { return !m_streams.empty(); }

private:
    enum class Marks { Unknown, Reported, None };
    struct Stream
    {
        qint32 number = 0;
        std::shared_ptr<DispatcherText> text;
        DispatcherVoiceInfo voice;
        bool started = false;
        qint32 reached = 0;   // where the word (or sentence) last heard begins
    };

    QObject *context() override { return this; }
    void onEvent(const DispatcherEvent &event) override;
    // Speaks the current stream from `from` on, or ends it there.
    void sendFrom(qint32 from);
    void endStream();
    void stopMessage();
    void checkConnection();
    void lose();
    Marks &marksOf(const QString &module);

    SpObjectToken m_voiceToken;
    DispatcherVoiceInfo m_voice;
    int m_rate = 0;
    int m_volume = 100;
    QString m_error;
    bool m_paused = false;
    std::deque<Stream> m_streams;   // the first is being spoken
    qint32 m_nextStream = 1;
    int m_message = -1;             // the message speech-dispatcher speaks for us
    DispatcherText::Message m_sent;
    bool m_markSeen = false;
    bool m_withMarks = true;        // the message sent has them
    QTimer m_watch;
};
