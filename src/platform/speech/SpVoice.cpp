/*
 * Speaks text and sound files with the shared speech engine. Speak() turns each request into a job
 * for the scheduler, which gets synthesized chunks through the channel and writes audio to the
 * current output, a device or a file stream. A timer calls pump() while there is work, and
 * WaitUntilDone() does the same work in a loop; both go through serviceOnce(), which moves audio
 * on and then emits the events that are due. The engine loads on a worker thread, and
 * adoptEngine() has to run before voices or back end can be used.
 */
#include "SpVoice.h"

#include "PiperSynthesizer.h"
#include "SpMMAudioOut.h"
#include "SpeechBackend.h"
#include "SpeechConverter.h"
#include "SpeechEngine.h"
#include "SpeechJob.h"
#include "SpeechOutput.h"
#include "SpeechScheduler.h"
#include "SpeechTextSource.h"
#include "SpeechWaveReader.h"
#include "SynthesisChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
// How long Speak waits for the first chunk to hand it to the output at
// once, and in all for the audio the output needs before it plays.
constexpr qint64 kPrimeNs = 3'000'000;
constexpr qint64 kFillNs = 25'000'000;
}

SpVoice::SpVoice(QObject *parent)
    : SpeechVoice(parent)
    , m_engine(SpeechEngine::shared())
    , m_channel(std::make_shared<SynthesisChannel>(this))
    , m_scheduler(std::make_unique<SpeechScheduler>(m_channel, schedulerServices()))
    , m_audioOut(new SpMMAudioOut(this))
    , m_output(m_audioOut)
{
    m_timer.setInterval(5);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SpVoice::pump);
    // An engine that is already running is taken here, so its engineReady is emitted before anyone
    // can connect to this voice.
    if (m_engine->isInitialized()) {
        adoptEngine();
        return;
    }
    // Told on the worker thread; the voice takes the engine on its own.
    m_engine->whenInitialized([voice = QPointer<SpVoice>(this)] {
        // Posted to the application object and not to the voice, which may be gone by now. The
        // guarded pointer is looked at only when the posted call runs.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [voice] {
                if (voice)
                    voice->adoptEngine();
            }, Qt::QueuedConnection);
    });
}

// Runs while the constructor is still setting up members. That works because the functions read
// m_engine and m_backend only when they are called, and the converter needs m_backend, which
// adoptEngine() sets.
SpeechScheduler::Services SpVoice::schedulerServices()
{
    SpeechScheduler::Services services;
    services.submit = [this](SynthesisRequest request) { m_engine->submit(std::move(request)); };
    services.createConverter = [this](int rate, int channels, const SpeechPcmFormat &format, double speed) {
        return m_backend->createConverter(rate, channels, format, speed, 1.0);
    };
    services.sampleRate = [this] { return m_engine->sampleRate(); };
    services.voiceToken = [this](const QString &name) { return tokenForVoiceName(name); };
    return services;
}

void SpVoice::startEngine(const QString &piperVoiceFolder)
{
    const auto engine = SpeechEngine::shared();
    // Set before the load is requested, so that the load can find it. An empty folder leaves the
    // setting alone.
    if (!piperVoiceFolder.isEmpty())
        engine->setPiperVoiceFolder(piperVoiceFolder);
    engine->requestLoad();
}

void SpVoice::adoptEngine()
{
    // The queued call from the constructor can arrive after ensureReady() has already taken the
    // engine. This keeps the default voice and engineReady to one time.
    if (m_ready)
        return;
    // Ready means that the start-up is over, not that it worked: m_backend may still be null, so
    // its users check it. It is set before the signal, so a slot that calls Voice() does not come
    // back in here.
    m_ready = true;
    m_backend = m_engine->backend();
    const auto &voices = m_engine->voices();
    if (m_voice.isNull() && !voices.isEmpty())
        m_voice = SpObjectToken(voices.first().name, voices.first().description);
    prepareConverter();
    emit engineReady();
}

// Blocks the caller until the worker thread is done. The cast lets const getters such as Voice()
// take the engine on first use.
void SpVoice::ensureReady() const
{
    if (m_ready)
        return;
    m_engine->waitUntilInitialized();
    const_cast<SpVoice *>(this)->adoptEngine();
}

SpObjectToken SpVoice::Voice() const
{
    ensureReady();
    return m_voice;
}

SpVoice::~SpVoice()
{
    // The channel is shared and can outlive the voice it was given, so it is detached first. The
    // scheduler goes next, while the members its services reach through this voice still exist.
    m_channel->detach();
    m_scheduler.reset();
}

SpObjectTokens SpVoice::GetVoices(const QString &, const QString &) const
{
    ensureReady();
    QList<SpObjectToken> tokens;
    for (const SpeechVoiceInfo &v : m_engine->voices())
        tokens.append(SpObjectToken(v.name, v.description));
    return SpObjectTokens(tokens);
}

SpObjectTokens SpVoice::GetAudioOutputs(const QString &, const QString &) const
{
    ensureReady();
    QList<SpObjectToken> tokens;
    if (m_backend)
        for (const SpeechOutputDevice &d : m_backend->audioOutputs())
            tokens.append(SpObjectToken(d.id, d.description));
    return SpObjectTokens(tokens);
}

bool SpVoice::setVoice(const SpObjectToken &voice)
{
    ensureReady();
    // Only the id counts; the description comes from the engine's own list. An unknown id leaves
    // the current voice in place.
    const SpObjectToken known = tokenForVoiceName(voice.Id());
    if (known.isNull())
        return false;
    if (known.Id() != m_voice.Id() && known.Id().startsWith(QLatin1String(PiperSynthesizer::TokenPrefix))) {
        // Its model loads now, so the first sentence does not wait for it.
        SynthesisRequest prepare;
        // The request carries a voice name and no text.
        prepare.voiceName = known.Id().toUtf8();
        m_engine->submit(std::move(prepare));
    }
    m_voice = known;
    return true;
}

SpObjectToken SpVoice::tokenForVoiceName(const QString &name) const
{
    for (const SpeechVoiceInfo &v : m_engine->voices())
        if (v.name == name)
            return SpObjectToken(v.name, v.description);
    return SpObjectToken();
}

// Either success also leads the voice back to its own device output, away from a stream set by
// setAudioOutputStream(). An id that matches no device changes nothing.
bool SpVoice::setAudioOutput(const SpObjectToken &output)
{
    if (output.isNull()) {
        m_audioOut->setDevice(SpeechOutputDevice());
        m_audioOutputToken = SpObjectToken();
        m_output = m_audioOut;
        return true;
    }
    ensureReady();
    if (!m_backend)
        return false;
    for (const SpeechOutputDevice &d : m_backend->audioOutputs()) {
        if (d.id == output.Id()) {
            m_audioOut->setDevice(d);
            m_audioOutputToken = SpObjectToken(output.Id(), d.description);
            m_output = m_audioOut;
            return true;
        }
    }
    return false;
}

SpeechStream *SpVoice::AudioOutputStream() const
{
    return m_output ? m_output.data() : m_audioOut;
}

// The stream classes inherit SpeechStream and SpeechOutput side by side, so a dynamic cast is
// needed to cross over. It gives null for a stream that is no SpeechOutput, and for null.
SpeechOutput *SpVoice::outputOf(SpeechStream *stream) const
{
    return dynamic_cast<SpeechOutput *>(stream);
}

bool SpVoice::setAudioOutputStream(SpeechStream *stream)
{
    // Only streams of this engine can take its audio. The format set on the
    // stream is always the one rendered (the engine never substitutes its
    // own), whatever AllowAudioOutputFormatChangesOnNextSet says; a changed
    // format of the audio output takes effect once it is idle.
    if (!stream || !outputOf(stream))
        return false;
    m_output = stream;
    prepareConverter();
    return true;
}

bool SpVoice::setRate(int rate)
{
    // A rate out of range is refused, not clamped. Speak() copies rate and volume into the job, so
    // a change here reaches later calls only.
    if (rate < -10 || rate > 10)
        return false;
    m_rate = rate;
    return true;
}

bool SpVoice::setVolume(int volume)
{
    if (volume < 0 || volume > 100)
        return false;
    m_volume = volume;
    return true;
}

// The speed triples over ten steps. Rate 0 gives 175 words a minute and no stretch. Rate 10 wants
// 525: the synthesizer gets 450 and the stretch is 525 / 450, about 1.17. Rate -10 wants about 58:
// it gets 80 and a stretch of about 0.73. Rates from -7 to 8 need no stretch.
void SpVoice::rateToSpeed(int rate, int *wordsPerMinute, double *stretch)
{
    const double wanted = 175.0 * std::pow(3.0, qBound(-10, rate, 10) / 10.0);
    const double engine = qBound(80.0, wanted, 450.0);
    *wordsPerMinute = int(std::lround(engine));
    // Within the synthesizer's range its own rate is near enough (under
    // 0.4 %); the time-stretch is for the rates beyond it.
    *stretch = engine == wanted ? 1.0 : wanted / *wordsPerMinute;
}

int SpVoice::Speak(const QString &text, qint32 flags)
{
    // Before anything else: taking the engine may have the window select
    // the voice it stored.
    ensureReady();
    if (flags & SVSFPurgeBeforeSpeak)
        purge();
    m_error.clear();
    SpeechStream *target = AudioOutputStream();
    SpeechOutput *out = outputOf(target);
    if (!m_backend) {
        m_error = QStringLiteral("Die Sprachausgabe ist nicht verfügbar.");
        return -1;
    }
    // The output is opened before a job exists, so a failure leaves nothing queued. A purge asked
    // for has already happened by then.
    if (!out || !out->prepare()) {
        m_error = QStringLiteral("Die Tonausgabe kann nicht geöffnet werden.");
        return -1;
    }

    auto job = std::make_unique<SpeechJob>();
    if (flags & SVSFIsFilename) {
        job->wave = m_backend->createWaveReader();
        if (!job->wave->open(text)) {
            m_error = job->wave->errorString();
            return -1;
        }
    } else {
        job->source = std::make_unique<SpeechTextSource>(text, flags, m_voice.Id(), m_rate, VoiceMatcher(m_engine->voices()));
        // Holds its own copies of text, voice, rate and voice list, so a source made later for
        // another position reads as this call did, even if setVoice() or setRate() came in
        // between.
        job->restartAt = [text, flags, voice = m_voice.Id(), rate = m_rate,
                          matcher = VoiceMatcher(m_engine->voices())](qint32 position) -> std::unique_ptr<SpeechPieceSource> {
            return std::make_unique<SpeechTextSource>(text, flags, voice, rate, matcher, position);
        };
    }
    job->text = text;
    // Taken only after the file has opened: a call that fails uses up no stream number.
    job->stream = m_nextStream++;
    job->target = target;
    job->voiceName = m_voice.Id();
    job->voiceToken = m_voice;
    rateToSpeed(m_rate, &job->wordsPerMinute, &job->speed);
    job->gain = m_volume / 100.0;
    job->speakPunctuation = flags & SVSFNLPSpeakPunc;
    job->textFlags = flags;
    // Copied now, because the job is moved away before the number is returned.
    const qint32 stream = job->stream;
    // Has to be asked before enqueue(), after which there is a job in any case.
    const bool startsNow = !m_scheduler->hasJobs();
    m_scheduler->enqueue(std::move(job));

    // Priming spends up to 25 ms here to make the sound start sooner. It is left out behind other
    // jobs, for files, which nobody waits to hear, and for synchronous calls, which
    // WaitUntilDone() serves right away.
    if (startsNow && (flags & SVSFlagsAsync) && out->isRealTime())
        m_scheduler->prime(out, kPrimeNs, kFillNs);
    updateTimer();
    if (!(flags & SVSFlagsAsync))
        WaitUntilDone(-1);
    return stream;
}

void SpVoice::purge()
{
    // Dropping the jobs is not enough: audio already handed to the device would still play.
    m_scheduler->purge();
    m_audioOut->purge();
}

bool SpVoice::Pause()
{
    m_paused = true;
    m_audioOut->setPaused(true);
    return true;
}

bool SpVoice::Resume()
{
    m_paused = false;
    m_audioOut->setPaused(false);
    updateTimer();
    return true;
}

int SpVoice::Skip(const QString &type, int count)
{
    // Sentences are the only unit; any other type gives -1 and moves nothing.
    if (type.compare(QLatin1String("Sentence"), Qt::CaseInsensitive) != 0)
        return -1;
    const int skipped = m_scheduler->skipSentences(count, m_paused);
    updateTimer();
    return skipped;
}

bool SpVoice::isBusy() const
{
    // Events can outlast the jobs, as they wait for their audio to be heard. The timer has to run
    // until the last one is out.
    return m_scheduler->hasJobs() || !m_scheduler->clock().isEmpty();
}

bool SpVoice::WaitUntilDone(int msTimeout)
{
    QElapsedTimer clock;
    clock.start();
    // A slot called from serviceOnce() may delete this voice. After that no member may be touched,
    // so the loop returns at once.
    QPointer<SpVoice> self(this);
    for (;;) {
        // Events go out as their audio is written (or heard), so a long text
        // written to a file does not pile them up until the end.
        serviceOnce();
        if (!self)
            return true;
        if (!m_scheduler->hasJobs() && !m_scheduler->clock().isPlaying())
            break;
        // Tested after a round of work, so a timeout of 0 still serves once. A negative one waits
        // without limit.
        if (msTimeout >= 0 && clock.elapsed() >= msTimeout) {
            updateTimer();
            return false;
        }
        // While synthesis is behind, wait on the channel for its next chunk; otherwise only the
        // output has to move on, and a short sleep will do.
        if (m_scheduler->awaitsChunks())
            m_channel->waitForChunk(5);
        else
            QThread::msleep(2);
    }
    updateTimer();
    return true;
}

void SpVoice::serviceOnce()
{
    // New audio is written first and fed to the device, so the events that are fired next match
    // the latest state of the output.
    m_scheduler->service();
    m_audioOut->feed();
    QPointer<SpVoice> self(this);
    m_scheduler->clock().fireDue([this, &self](const SpeechScheduledEvent &event) {
        emitEvent(event);
        // False ends the round of events when a slot has deleted the voice.
        return !self.isNull();
    });
}

void SpVoice::pump()
{
    serviceOnce();
    updateTimer();
}

void SpVoice::prepareConverter()
{
    // Set up ahead for the output's format, so the first Speak finds it ready.
    const SpeechOutput *out = outputOf(AudioOutputStream());
    // Called by adoptEngine() as well as on a change of stream, because a stream can be set before
    // there is a back end.
    if (m_backend && out)
        m_scheduler->prepareConverter(out->pcmFormat());
}

void SpVoice::emitEvent(const SpeechScheduledEvent &e)
{
    switch (e.kind) {
    case SpeechScheduledEvent::StartStream:
        emit StartStream(e.stream, e.streamPosition);
        break;
    case SpeechScheduledEvent::EndStream:
        emit EndStream(e.stream, e.streamPosition);
        break;
    case SpeechScheduledEvent::Word:
        emit Word(e.stream, e.streamPosition, e.position, e.length);
        break;
    case SpeechScheduledEvent::Sentence:
        emit Sentence(e.stream, e.streamPosition, e.position, e.length);
        break;
    case SpeechScheduledEvent::VoiceChange:
        emit VoiceChange(e.stream, e.streamPosition, e.token);
        break;
    case SpeechScheduledEvent::Bookmark:
        // A bookmark goes out as text and as a number: "12" gives 12, while a name such as "intro"
        // gives 0.
        emit Bookmark(e.stream, e.streamPosition, e.text, e.text.toInt());
        break;
    case SpeechScheduledEvent::Phoneme:
        emit Phoneme(e.stream, e.streamPosition, e.duration, 0, 0, e.phoneId);
        break;
    }
}

// Called after each step that can start or finish work, so the 5 ms timer does not run while the
// voice is idle.
void SpVoice::updateTimer()
{
    const bool busy = isBusy();
    if (busy && !m_timer.isActive())
        m_timer.start();
    else if (!busy && m_timer.isActive())
        m_timer.stop();
}
