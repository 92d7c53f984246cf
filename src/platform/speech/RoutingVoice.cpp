/*
 * Joins two voices, the engine's and speech-dispatcher's, into one. m_useDispatcher says which of
 * them is chosen; setVoice() sets it from the kind of token, and active() turns it into the voice
 * that most calls go to. Rate, volume, pause and resume go to both, while audio outputs and sound
 * files belong to the engine alone. The events of both come out as this object's own, so a
 * listener need not know which one speaks.
 */
#include "RoutingVoice.h"

#include "DispatcherService.h"
#include "DispatcherVoice.h"
#include "SpVoice.h"

namespace {

bool isNeural(const SpObjectToken &token)
{
    return token.Id().startsWith(QLatin1String("piper:"));
}

} // namespace

// SpVoice takes an engine that is already running inside its own constructor, and its engineReady
// then goes out before anything here is connected. That is why isReady() is asked first and the
// signal is only waited for otherwise. In the first case this object emits no engineReady, so its
// owner has to ask isReady() too.
RoutingVoice::RoutingVoice(QObject *parent)
    : SpeechVoice(parent), m_engine(new SpVoice(this)), m_dispatcher(new DispatcherVoice(this))
{
    forward(m_engine);
    forward(m_dispatcher);
    // speech-dispatcher is asked once the engine is up, if no one has
    // asked before. Listing its voices takes a second: the engine's are
    // listed without waiting for them, and they are added when they come.
    if (m_engine->isReady())
        DispatcherService::shared().start();
    else
        connect(m_engine, &SpeechVoice::engineReady, this, [this] {
            DispatcherService::shared().start();
            emit engineReady();
        });
    // If the engine is not ready yet there is no need to announce a change: engineReady is still
    // to come, and a list read then holds these voices as well.
    DispatcherService::shared().whenSettled(this, [this] {
        if (m_engine->isReady() && !DispatcherService::shared().voices().isEmpty())
            emit voicesChanged();
    });
}

// Does not wait for the engine before it starts the dispatcher, unlike the constructor.
void RoutingVoice::startEngines(const QString &piperVoiceFolder)
{
    SpVoice::startEngine(piperVoiceFolder);
    DispatcherService::shared().start();
}

void RoutingVoice::forward(SpeechVoice *voice)
{
    // Only the voice that speaks has events; the other is silent.
    connect(voice, &SpeechVoice::StartStream, this, &SpeechVoice::StartStream);
    connect(voice, &SpeechVoice::EndStream, this, &SpeechVoice::EndStream);
    connect(voice, &SpeechVoice::Word, this, &SpeechVoice::Word);
    connect(voice, &SpeechVoice::Sentence, this, &SpeechVoice::Sentence);
    connect(voice, &SpeechVoice::VoiceChange, this, &SpeechVoice::VoiceChange);
    connect(voice, &SpeechVoice::Bookmark, this, &SpeechVoice::Bookmark);
    connect(voice, &SpeechVoice::Phoneme, this, &SpeechVoice::Phoneme);
    connect(voice, &SpeechVoice::Viseme, this, &SpeechVoice::Viseme);
    connect(voice, &SpeechVoice::AudioLevel, this, &SpeechVoice::AudioLevel);
    connect(voice, &SpeechVoice::EnginePrivate, this, &SpeechVoice::EnginePrivate);
    connect(voice, &SpeechVoice::notice, this, &SpeechVoice::notice);
    // engineReady is not relayed here, because the constructor emits it itself after starting the
    // dispatcher service.
    connect(voice, &SpeechVoice::readingFailed, this, &SpeechVoice::readingFailed);
}

bool RoutingVoice::isReady() const
{
    return m_engine->isReady();
}

SpeechVoice *RoutingVoice::active() const
{
    return m_useDispatcher ? static_cast<SpeechVoice *>(m_dispatcher) : static_cast<SpeechVoice *>(m_engine);
}

SpObjectTokens RoutingVoice::GetVoices(const QString &required, const QString &optional) const
{
    // SpVoice waits for its engine in this call, so asking for the list before isReady() can
    // block.
    const SpObjectTokens engine = m_engine->GetVoices(required, optional);
    const SpObjectTokens dispatcher = m_dispatcher->GetVoices(required, optional);
    // The engine's list is walked twice to split it. With "de", "piper:a", "en" from the engine
    // and "x" from the dispatcher the result is "de", "en", "x", "piper:a".
    QList<SpObjectToken> tokens;
    for (int i = 0; i < engine.Count(); ++i)
        if (!isNeural(engine.Item(i)))
            tokens.append(engine.Item(i));
    for (int i = 0; i < dispatcher.Count(); ++i)
        tokens.append(dispatcher.Item(i));
    for (int i = 0; i < engine.Count(); ++i)
        if (isNeural(engine.Item(i)))
            tokens.append(engine.Item(i));
    return SpObjectTokens(tokens);
}

SpObjectTokens RoutingVoice::GetAudioOutputs(const QString &required, const QString &optional) const
{
    return m_engine->GetAudioOutputs(required, optional);
}

SpObjectToken RoutingVoice::Voice() const
{
    return active()->Voice();
}

// The target has to accept the token before anything is switched. If it refuses, the routing stays
// as it was and the voice now speaking is not interrupted.
bool RoutingVoice::setVoice(const SpObjectToken &voice)
{
    const bool dispatcher = DispatcherVoice::isDispatcherToken(voice);
    SpeechVoice *target = dispatcher ? static_cast<SpeechVoice *>(m_dispatcher) : static_cast<SpeechVoice *>(m_engine);
    if (!target->setVoice(voice))
        return false;
    if (dispatcher != m_useDispatcher) {
        // The voice left goes quiet: two readings at once would talk over
        // each other.
        active()->Speak(QString(), SVSFPurgeBeforeSpeak);
        active()->Resume();
        // Set last, since active() above must still mean the voice being left.
        m_useDispatcher = dispatcher;
    }
    return true;
}

SpObjectToken RoutingVoice::AudioOutput() const { return m_engine->AudioOutput(); }
bool RoutingVoice::setAudioOutput(const SpObjectToken &output) { return m_engine->setAudioOutput(output); }
SpeechStream *RoutingVoice::AudioOutputStream() const { return m_engine->AudioOutputStream(); }
bool RoutingVoice::setAudioOutputStream(SpeechStream *stream) { return m_engine->setAudioOutputStream(stream); }

void RoutingVoice::setAllowAudioOutputFormatChangesOnNextSet(bool allow)
{
    m_engine->setAllowAudioOutputFormatChangesOnNextSet(allow);
}

bool RoutingVoice::speaksToFiles() const
{
    return active()->speaksToFiles();
}

// A null token has two meanings: the chosen voice can write files itself, or no engine voice
// matches its language.
SpObjectToken RoutingVoice::fileVoiceInstead() const
{
    if (speaksToFiles())
        return SpObjectToken();
    // "en-US" finds "en-us", else "en"; espeak-ng's ids are its voice names.
    const QString language = DispatcherVoice::languageOf(Voice()).toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (language.isEmpty())
        return SpObjectToken();
    const SpObjectTokens engine = m_engine->GetVoices();
    const QString base = language.section(QLatin1Char('-'), 0, 0);
    // The full tag is tried on all voices before the base is, so for "de_AT" a voice "de-at" wins
    // even if "de" is listed earlier.
    for (const QString &wanted : {language, base})
        for (int i = 0; i < engine.Count(); ++i)
            if (engine.Item(i).Id().compare(wanted, Qt::CaseInsensitive) == 0)
                return engine.Item(i);
    return SpObjectToken();
}

int RoutingVoice::Rate() const { return active()->Rate(); }

// Both voices get the rate, so it still holds after setVoice() changes from one to the other. The
// answer is that of the chosen voice. setVolume() works the same way.
bool RoutingVoice::setRate(int rate)
{
    const bool engine = m_engine->setRate(rate);
    const bool dispatcher = m_dispatcher->setRate(rate);
    return m_useDispatcher ? dispatcher : engine;
}

int RoutingVoice::Volume() const { return active()->Volume(); }

bool RoutingVoice::setVolume(int volume)
{
    const bool engine = m_engine->setVolume(volume);
    const bool dispatcher = m_dispatcher->setVolume(volume);
    return m_useDispatcher ? dispatcher : engine;
}

int RoutingVoice::Speak(const QString &text, qint32 flags)
{
    // A sound file plays through the engine whichever voice is chosen; a
    // purge (Stop) ends what either says, a file playing included.
    SpeechVoice *speaker = (flags & SVSFIsFilename) ? static_cast<SpeechVoice *>(m_engine) : active();
    // Chosen by the speaker and not by active(): for a file with a dispatcher voice selected, the
    // other one is the dispatcher. The speaker purges itself, as it gets the same flags.
    SpeechVoice *other = speaker == m_engine ? static_cast<SpeechVoice *>(m_dispatcher) : static_cast<SpeechVoice *>(m_engine);
    if (flags & SVSFPurgeBeforeSpeak)
        other->Speak(QString(), SVSFPurgeBeforeSpeak);
    // True only for a file played while the dispatcher is chosen. errorString() then asks the
    // engine, where that file's error is kept, until the next Speak.
    m_fileOnEngine = speaker != active();
    return speaker->Speak(text, flags);
}

// Both: a file may be playing through the engine beside the chosen voice.
bool RoutingVoice::Pause()
{
    const bool engine = m_engine->Pause();
    const bool dispatcher = m_dispatcher->Pause();
    return m_useDispatcher ? dispatcher : engine;
}

bool RoutingVoice::Resume()
{
    const bool engine = m_engine->Resume();
    const bool dispatcher = m_dispatcher->Resume();
    return m_useDispatcher ? dispatcher : engine;
}
int RoutingVoice::Skip(const QString &type, int count) { return active()->Skip(type, count); }
bool RoutingVoice::WaitUntilDone(int msTimeout) { return active()->WaitUntilDone(msTimeout); }
QString RoutingVoice::errorString() const
{
    return m_fileOnEngine ? m_engine->errorString() : active()->errorString();
}
