#pragma once

#include "PiperVoiceEntry.h"
#include "SpeechSynthesizer.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <sys/types.h>

class SpeechConverter;

// The Piper voices, spoken by Piper's own package in a helper process of
// ours (vorlesa-piper.py, run by the Python that has the package): ONNX
// Runtime gives no C or C++ interface in the packages this system installs
// from. The helper starts with the first request, not with the engine, and
// keeps the last voices it loaded. Each sentence comes back as soon as it
// is synthesized, with a word event at each word's first phoneme where the
// model gives the phonemes' durations; audio at another rate than the
// engine's is resampled to it. A helper that has gone is started again at
// the next request (or for the request that finds it gone before any of
// its audio); one that cannot start at all fails every request, and
// why goes to the log once; so does a voice whose model Piper cannot load.
class PiperSynthesizer : public SpeechSynthesizer
{
public:
    // A converter from inputRate (mono, 16-bit) to the engine's rate.
    using ConverterFactory = std::function<std::unique_ptr<SpeechConverter>(int inputRate)>;

    PiperSynthesizer(QStringList command, int engineRate, QList<PiperVoiceEntry> voices, ConverterFactory converters);
    ~PiperSynthesizer() override;
    PiperSynthesizer(const PiperSynthesizer &) = delete;
    PiperSynthesizer &operator=(const PiperSynthesizer &) = delete;

    static constexpr const char *TokenPrefix = "piper:";
    static bool isPiperVoice(const QByteArray &voiceName) { return voiceName.startsWith(TokenPrefix); }
    // The Python and the helper script that speak for the Piper voices:
    // VORLESA_PIPER_PYTHON, else the one the set-up made; the script in the
    // first of dirs that holds it. Empty when either is missing.
    static QStringList helperCommand(const QStringList &dirs);
    // The model's length scale for the synthesizer's words per minute.
    static double lengthFactor(int wordsPerMinute);

    // Starts the helper; false when it cannot speak.
    bool initialize() override;
    int sampleRate() const override { return m_engineRate; }
    QList<SpeechVoiceInfo> voices() const override;
    bool synthesize(const SynthesisRequest &request, SynthesisOutput &output) override;
    // Loads the voice in the helper ahead of its first sentence.
    void prepare(const QByteArray &voiceName);

private:
    const PiperVoiceEntry *find(const QByteArray &voiceName) const;
    bool ensureRunning();
    // deliveredAny: set once audio of this request went to output.
    bool run(const PiperVoiceEntry &voice, const SynthesisRequest &request, SynthesisOutput *output,
             bool *deliveredAny = nullptr);
    bool readBytes(void *data, qint64 size);
    bool readU32(quint32 *value) { return readBytes(value, sizeof *value); }
    bool readBlob(QByteArray *bytes);
    bool writeBytes(const QByteArray &bytes);
    void stop();

    QStringList m_command;
    int m_engineRate;
    QList<PiperVoiceEntry> m_voices;
    ConverterFactory m_converters;
    std::unique_ptr<SpeechConverter> m_converter;
    int m_converterRate = 0;
    int m_toHelper = -1;
    int m_fromHelper = -1;
    pid_t m_pid = -1;
    bool m_broken = false;   // the helper could not start: every request fails
    // Voices whose model Piper could not load: their requests fail at once.
    QSet<QString> m_failedVoices;
};
