#pragma once

#include "SpeechTypes.h"

#include <QObject>

class SpeechStream;

// What a document window needs of its voice. SpVoice is the engine's
// implementation; tests use a scripted fake.
//
// Operations that can fail return false (or a negative stream number); the
// caller treats that as a failed step. Events arrive as signals on the
// thread that owns the voice (the UI thread), always after the Speak call
// that caused them has returned.
class SpeechVoice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechVoice() override = default;

    // False while the engine behind the voice is still loading: the voice
    // list and the outputs are not known yet, and asking for them waits.
    // engineReady() follows once they are.
    virtual bool isReady() const { return true; }

    virtual SpObjectTokens GetVoices(const QString &requiredAttributes = {}, const QString &optionalAttributes = {}) const = 0;
    virtual SpObjectTokens GetAudioOutputs(const QString &requiredAttributes = {}, const QString &optionalAttributes = {}) const = 0;

    virtual SpObjectToken Voice() const = 0;
    virtual bool setVoice(const SpObjectToken &voice) = 0;

    // A null token selects the system's default output.
    virtual SpObjectToken AudioOutput() const = 0;
    virtual bool setAudioOutput(const SpObjectToken &output) = 0;

    // The stream the voice speaks into: its audio output stream by default,
    // or a file stream while speech is written to a file. Setting the current
    // stream again makes a changed Format.Type take effect.
    virtual SpeechStream *AudioOutputStream() const = 0;
    virtual bool setAudioOutputStream(SpeechStream *stream) = 0;
    virtual void setAllowAudioOutputFormatChangesOnNextSet(bool allow) = 0;

    virtual int Rate() const = 0;            // -10..10
    virtual bool setRate(int rate) = 0;
    virtual int Volume() const = 0;          // 0..100
    virtual bool setVolume(int volume) = 0;

    // The stream number of the queued speech, or -1 when it failed.
    virtual int Speak(const QString &text, qint32 flags) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    // The number of items actually skipped, or -1 when it failed.
    virtual int Skip(const QString &type, int count) = 0;
    // Blocks until all queued speech is rendered; msTimeout -1 waits forever.
    virtual bool WaitUntilDone(int msTimeout) = 0;
    // Why the last Speak failed, in the user's words, where the voice knows
    // (a file it cannot play, say); empty otherwise.
    virtual QString errorString() const { return QString(); }
    // Whether the chosen voice can speak into a file stream (a voice of
    // speech-dispatcher, which plays the speech itself, cannot); and the
    // voice of the same language that can, null when there is none.
    virtual bool speaksToFiles() const { return true; }
    virtual SpObjectToken fileVoiceInstead() const { return SpObjectToken(); }

signals:
    // The engine has come up: voices and outputs can be listed at once now.
    void engineReady();
    // Voices were added to the list after engineReady (speech-dispatcher's,
    // which take a second to list): GetVoices has them now.
    void voicesChanged();
    void StartStream(qint32 streamNumber, qint64 streamPosition);
    void EndStream(qint32 streamNumber, qint64 streamPosition);
    void Word(qint32 streamNumber, qint64 streamPosition, qint32 characterPosition, qint32 length);
    void Sentence(qint32 streamNumber, qint64 streamPosition, qint32 characterPosition, qint32 length);
    void VoiceChange(qint32 streamNumber, qint64 streamPosition, const SpObjectToken &voice);
    void Bookmark(qint32 streamNumber, qint64 streamPosition, const QString &bookmark, qint32 bookmarkId);
    void Phoneme(qint32 streamNumber, qint64 streamPosition, qint32 duration, qint16 nextPhoneId, qint32 feature, qint16 currentPhoneId);
    void Viseme(qint32 streamNumber, qint64 streamPosition, qint32 duration, qint32 visemeType, qint32 feature, qint32 visemeId);
    void AudioLevel(qint32 streamNumber, qint64 streamPosition, qint32 audioLevel);
    void EnginePrivate(qint32 streamNumber, qint64 streamPosition, const QVariant &lParam);
    // A word for the user on the status bar: how the voice highlights.
    void notice(const QString &text);
    // A reading ended early, or could not begin, for a reason the user must
    // hear of (speech-dispatcher gone); EndStream has come before.
    void readingFailed(const QString &why);
};

// The format of a stream: Format.Type is a SpeechAudioFormatType number.
struct SpAudioFormat
{
    qint32 Type = SAFT22kHz16BitMono;
};

// A stream the voice can speak into: the audio output or a WAV file.
class SpeechStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechStream() override = default;

    SpAudioFormat Format;
};
