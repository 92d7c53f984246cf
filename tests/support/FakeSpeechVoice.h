#pragma once

#include "SpeechVoice.h"

#include <QStringList>

#include <functional>

// A scripted voice for tests: it records every call in `calls` (as
// "Speak(<text>,<flags>)", "Pause", "setRate(3)", ...), answers from the
// voice and output lists a test sets up, fails the operations named in
// `failing` and lets a test raise the engine's events (emit voice.Word(...)).
// Speaking raises no event by itself, so a test decides when a stream starts
// and ends; `whileSpeaking`, when set, runs inside Speak with the new stream,
// as the real engine raises a synchronous speech's events before it returns.
class FakeSpeechVoice : public SpeechVoice
{
public:
    explicit FakeSpeechVoice(QObject *parent = nullptr)
        : SpeechVoice(parent)
    {
        voices = SpObjectTokens({SpObjectToken(QStringLiteral("voice/de"), QStringLiteral("Deutsch")),
                                 SpObjectToken(QStringLiteral("voice/en"), QStringLiteral("English"))});
        outputs = SpObjectTokens({SpObjectToken(QStringLiteral("out/default"), QStringLiteral("Standardausgabe"))});
        voice = voices.Item(0);
    }

    // Scripted state.
    SpObjectTokens voices;
    SpObjectTokens outputs;
    SpObjectToken voice;
    SpObjectToken output;
    SpeechStream stream;
    bool allowFormatChanges = true;
    int rate = 0;
    int volume = 100;
    int nextStream = 1;
    QStringList failing;      // names of operations that fail: "Speak", "Pause", "setVoice", ...
    std::function<void(int stream)> whileSpeaking;
    bool ready = true;        // false: the engine is still loading; comeUp() ends that

    bool isReady() const override { return ready; }
    void comeUp()
    {
        ready = true;
        emit engineReady();
    }

    // Recorded calls, and the last text and flags given to Speak.
    QStringList calls;
    QStringList spoken;
    qint32 lastFlags = -1;

    int count(const QString &call) const
    {
        int n = 0;
        for (const QString &c : calls)
            n += c == call || c.startsWith(call + QLatin1Char('(')) ? 1 : 0;
        return n;
    }
    void clearCalls() { calls.clear(); spoken.clear(); }

    SpObjectTokens GetVoices(const QString &, const QString &) const override { return voices; }
    SpObjectTokens GetAudioOutputs(const QString &, const QString &) const override { return outputs; }

    SpObjectToken Voice() const override { return voice; }
    // Voices that play but cannot speak into a file, as speech-dispatcher's.
    QStringList playOnlyVoices;
    SpObjectToken fileVoice;   // what fileVoiceInstead offers for them
    bool speaksToFiles() const override { return !playOnlyVoices.contains(voice.Id()); }
    SpObjectToken fileVoiceInstead() const override { return speaksToFiles() ? SpObjectToken() : fileVoice; }
    bool setVoice(const SpObjectToken &token) override
    {
        calls << QStringLiteral("setVoice(%1)").arg(token.Id());
        if (fails("setVoice") || token.isNull())
            return false;
        voice = token;
        return true;
    }

    SpObjectToken AudioOutput() const override { return output; }
    bool setAudioOutput(const SpObjectToken &token) override
    {
        calls << QStringLiteral("setAudioOutput(%1)").arg(token.Id());
        if (fails("setAudioOutput"))
            return false;
        output = token;
        return true;
    }

    SpeechStream *AudioOutputStream() const override { return const_cast<SpeechStream *>(&stream); }
    bool setAudioOutputStream(SpeechStream *s) override
    {
        calls << QStringLiteral("setAudioOutputStream(%1)").arg(s ? s->Format.Type : -1);
        return !fails("setAudioOutputStream");
    }
    void setAllowAudioOutputFormatChangesOnNextSet(bool allow) override
    {
        calls << QStringLiteral("setAllowAudioOutputFormatChangesOnNextSet(%1)").arg(allow);
        allowFormatChanges = allow;
    }

    int Rate() const override { return rate; }
    bool setRate(int r) override
    {
        calls << QStringLiteral("setRate(%1)").arg(r);
        if (fails("setRate") || r < -10 || r > 10)
            return false;
        rate = r;
        return true;
    }
    int Volume() const override { return volume; }
    bool setVolume(int v) override
    {
        calls << QStringLiteral("setVolume(%1)").arg(v);
        if (fails("setVolume") || v < 0 || v > 100)
            return false;
        volume = v;
        return true;
    }

    int Speak(const QString &text, qint32 flags) override
    {
        calls << QStringLiteral("Speak(%1,%2)").arg(text).arg(flags);
        if (fails("Speak"))
            return -1;
        spoken << text;
        lastFlags = flags;
        const int stream = nextStream++;
        if (whileSpeaking)
            whileSpeaking(stream);
        return stream;
    }
    bool Pause() override { calls << QStringLiteral("Pause"); return !fails("Pause"); }
    bool Resume() override { calls << QStringLiteral("Resume"); return !fails("Resume"); }
    int Skip(const QString &type, int n) override
    {
        calls << QStringLiteral("Skip(%1,%2)").arg(type).arg(n);
        return fails("Skip") ? -1 : n;
    }
    bool WaitUntilDone(int ms) override
    {
        calls << QStringLiteral("WaitUntilDone(%1)").arg(ms);
        return !fails("WaitUntilDone");
    }

private:
    bool fails(const char *name) const { return failing.contains(QLatin1String(name)); }
};
