#include "SpVoice.h"

#include "PlainTextSource.h"
#include "SpeechTextSource.h"
#include "SpFileStream.h"
#include "SpMMAudioOut.h"
#include "SpeechBackend.h"
#include "SpeechConverter.h"
#include "SpeechEngine.h"
#include "SpeechJob.h"
#include "SpeechOutput.h"
#include "SpeechWaveReader.h"
#include "SynthesisChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
// How far synthesis runs ahead of what is heard on a real-time output.
constexpr double kAheadSeconds = 2.0;
constexpr int kInFlightRealTime = 2;
constexpr int kInFlightFile = 4;
constexpr int kWaveBlockFrames = 4096;
constexpr qint64 kPrimeNs = 3'000'000;

bool isBlank(const QString &text, qint32 position, qint32 length)
{
    if (position < 0 || position + length > text.size())
        return false;
    for (qint32 i = position; i < position + length; ++i)
        if (!text.at(i).isSpace())
            return false;
    return true;
}
}

SpVoice::SpVoice(QObject *parent)
    : SpeechVoice(parent)
    , m_engine(SpeechEngine::shared())
    , m_channel(std::make_shared<SynthesisChannel>(this))
    , m_audioOut(new SpMMAudioOut(this))
    , m_output(m_audioOut)
{
    m_timer.setInterval(5);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SpVoice::pump);
    if (m_engine->isInitialized()) {
        adoptEngine();
        return;
    }
    // Told on the worker thread; the voice takes the engine on its own.
    m_engine->whenInitialized([voice = QPointer<SpVoice>(this)] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [voice] {
                if (voice)
                    voice->adoptEngine();
            }, Qt::QueuedConnection);
    });
}

void SpVoice::startEngine()
{
    SpeechEngine::shared()->requestLoad();
}

void SpVoice::adoptEngine()
{
    if (m_ready)
        return;
    m_ready = true;
    m_backend = m_engine->backend();
    const auto &voices = m_engine->voices();
    if (m_voice.isNull() && !voices.isEmpty())
        m_voice = SpObjectToken(voices.first().name, voices.first().description);
    prepareConverter();
    emit engineReady();
}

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
    m_channel->detach();
    m_jobs.clear();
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
    const SpObjectToken known = tokenForVoiceName(voice.Id());
    if (known.isNull())
        return false;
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
    SpeechStream *target = AudioOutputStream();
    SpeechOutput *out = outputOf(target);
    if (!m_backend || !out || !out->prepare())
        return -1;

    auto job = std::make_unique<SpeechJob>();
    if (flags & SVSFIsFilename) {
        job->wave = m_backend->createWaveReader();
        if (!job->wave->open(text))
            return -1;
    } else {
        job->source = std::make_unique<SpeechTextSource>(text, flags, m_voice.Id(), m_rate, VoiceMatcher(m_engine->voices()));
    }
    job->text = text;
    job->stream = m_nextStream++;
    job->target = target;
    job->voiceName = m_voice.Id();
    job->voiceToken = m_voice;
    rateToSpeed(m_rate, &job->wordsPerMinute, &job->speed);
    job->gain = m_volume / 100.0;
    job->speakPunctuation = flags & SVSFNLPSpeakPunc;
    job->plainText = !job->wave && !SpeechTextSource::wantsMarkup(text, flags);
    const qint32 stream = job->stream;
    const bool startsNow = m_jobs.empty();
    m_jobs.push_back(std::move(job));

    feed();
    if (startsNow && (flags & SVSFlagsAsync) && out->isRealTime())
        primeOutput(out);
    updateTimer();
    if (!(flags & SVSFlagsAsync))
        WaitUntilDone(-1);
    return stream;
}

void SpVoice::primeOutput(SpeechOutput *out)
{
    // The synthesizer's first chunk takes a fraction of a millisecond:
    // waiting for it here hands it to the output at once instead of after a
    // round through the event loop. Events still fire later, as heard.
    QElapsedTimer clock;
    clock.start();
    const qint64 before = out->writtenFrames();
    while (!m_jobs.empty() && out->writtenFrames() == before && clock.nsecsElapsed() < kPrimeNs) {
        if (!m_channel->waitForChunk(1))
            continue;
        auto chunks = m_channel->takeAll();
        for (auto &c : chunks)
            processChunk(c);
    }
    feed();
}

void SpVoice::purge()
{
    m_channel->purge();
    for (const auto &job : m_jobs)
        if (SpeechOutput *out = outputOf(job->target))
            out->purge();
    m_jobs.clear();
    m_events.clear();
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
    if (type.compare(QLatin1String("Sentence"), Qt::CaseInsensitive) != 0 || count < 0)
        return -1;
    // Skipping restarts the synthesis of the stream being heard at a later
    // sentence; that takes plain text on the audio output (markup would
    // lose the state of its open elements).
    if (m_jobs.empty())
        return 0;
    SpeechJob *job = m_jobs.front().get();
    SpeechOutput *out = outputOf(job->target);
    if (!job->started || !job->plainText || !out || !out->isRealTime() || m_heardStream != job->stream)
        return 0;
    PlainTextSource walk(job->text, m_heardSentence, job->text.size());
    int skipped = 0;
    while (skipped < count && !walk.atEnd()) {
        walk.next();
        ++skipped;
    }
    const qint32 from = walk.position();

    m_channel->purge();
    out->purge();
    m_events.clear();
    job->source = std::make_unique<PlainTextSource>(job->text, from, job->text.size());
    job->pieces.clear();
    job->inFlight = 0;
    job->currentPiece = -1;
    job->inputFrames = job->pieceBase = 0;
    if (!out->prepare())
        return -1;
    job->converter = takeConverter(m_engine->sampleRate(), 1, out->pcmFormat(), job->speed);
    job->converter->setGain(job->gain);
    job->baseFrame = out->writtenFrames();
    feed();
    updateTimer();
    return skipped;
}

bool SpVoice::isBusy() const
{
    return !m_jobs.empty() || !m_events.empty();
}

bool SpVoice::WaitUntilDone(int msTimeout)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<SpVoice> self(this);
    for (;;) {
        // Events go out as their audio is written (or heard), so a long text
        // written to a file does not pile them up until the end.
        serviceOnce();
        if (!self)
            return true;
        const bool playing = std::any_of(m_events.begin(), m_events.end(), [](const Pending &p) { return p.realTime && p.target; });
        if (m_jobs.empty() && !playing)
            break;
        if (msTimeout >= 0 && clock.elapsed() >= msTimeout) {
            updateTimer();
            return false;
        }
        if (!m_jobs.empty() && m_jobs.front()->inFlight > 0)
            m_channel->waitForChunk(5);
        else
            QThread::msleep(2);
    }
    updateTimer();
    return true;
}

void SpVoice::serviceOnce()
{
    auto chunks = m_channel->takeAll();
    for (auto &c : chunks)
        processChunk(c);
    feed();
    m_audioOut->feed();
    fireDueEvents();
}

void SpVoice::pump()
{
    serviceOnce();
    updateTimer();
}

void SpVoice::feed()
{
    while (!m_jobs.empty()) {
        SpeechJob *job = m_jobs.front().get();
        SpeechOutput *out = outputOf(job->target);
        if (!out || (!job->started && !startJob(job))) {
            m_jobs.pop_front();
            continue;
        }
        if (job->wave) {
            feedWave(job);
            if (!job->wave->atEnd())
                return;
        } else {
            const bool realTime = out->isRealTime();
            const int maxInFlight = realTime ? kInFlightRealTime : kInFlightFile;
            const qint64 aheadLimit = qint64(kAheadSeconds * out->pcmFormat().sampleRate);
            while (job->inFlight < maxInFlight && !job->source->atEnd()
                   && (!realTime || out->writtenFrames() - out->heardFrames() < aheadLimit))
                submitPiece(job);
            if (!job->source->atEnd() || job->inFlight > 0)
                return;
        }
        finishJob(job);
        m_jobs.pop_front();
    }
}

bool SpVoice::startJob(SpeechJob *job)
{
    SpeechOutput *out = outputOf(job->target);
    if (!out || !out->prepare())
        return false;
    // The synthesizer starts on the first piece while the converter is set up.
    if (job->source && !job->source->atEnd())
        submitPiece(job);
    const SpeechPcmFormat format = out->pcmFormat();
    const int inRate = job->wave ? job->wave->sampleRate() : m_engine->sampleRate();
    const int inChannels = job->wave ? job->wave->channels() : 1;
    job->converter = takeConverter(inRate, inChannels, format, job->wave ? 1.0 : job->speed);
    job->converter->setGain(job->gain);
    job->bytesPerFrame = format.bytesPerFrame();
    job->baseFrame = out->writtenFrames();
    job->started = true;
    job->lastVoiceName = job->voiceName;
    SpeechScheduledEvent start;
    start.kind = SpeechScheduledEvent::StartStream;
    schedule(job, start, 0);
    return true;
}

std::unique_ptr<SpeechConverter> SpVoice::takeConverter(int inputRate, int inputChannels,
                                                       const SpeechPcmFormat &format, double speed)
{
    if (m_spareConverter && m_spareConverter->converts(inputRate, inputChannels, format)) {
        m_spareConverter->setSpeed(speed);
        return std::move(m_spareConverter);
    }
    return m_backend->createConverter(inputRate, inputChannels, format, speed, 1.0);
}

void SpVoice::prepareConverter()
{
    // Set up ahead for the output's format, so the first Speak finds it ready.
    const SpeechOutput *out = outputOf(AudioOutputStream());
    if (!m_backend || !out || !m_jobs.empty())
        return;
    const SpeechPcmFormat format = out->pcmFormat();
    if (!m_spareConverter || !m_spareConverter->converts(m_engine->sampleRate(), 1, format))
        m_spareConverter = m_backend->createConverter(m_engine->sampleRate(), 1, format, 1.0, 1.0);
}

void SpVoice::finishJob(SpeechJob *job)
{
    writeAudio(job, job->converter->flush());
    SpeechScheduledEvent end;
    end.kind = SpeechScheduledEvent::EndStream;
    SpeechOutput *out = outputOf(job->target);
    end.frame = out ? out->writtenFrames() : 0;
    job->converter->clear();
    m_spareConverter = std::move(job->converter);
    // espeak-ng reports a last pause phoneme past the end of its audio.
    for (auto it = m_events.rbegin(); it != m_events.rend() && it->event.stream == job->stream; ++it)
        it->event.frame = qMin(it->event.frame, end.frame);
    Pending p{end, job->target, out && out->isRealTime()};
    p.event.stream = job->stream;
    p.event.streamPosition = (end.frame - job->baseFrame) * job->bytesPerFrame;
    m_events.push_back(p);
}

void SpVoice::submitPiece(SpeechJob *job)
{
    SpeechPiece piece = job->source->next();
    SynthesisRequest request;
    request.channel = m_channel;
    request.generation = m_channel->generation();
    request.pieceId = m_nextPiece++;
    request.voiceName = (piece.voiceName.isEmpty() ? job->voiceName : piece.voiceName).toUtf8();
    const double wpm = job->wordsPerMinute * piece.rateFactor;
    request.wordsPerMinute = int(std::lround(qBound(80.0, wpm, 450.0)));
    request.pitch = piece.pitch;
    request.text = piece.utf8;
    request.ssml = piece.ssml;
    request.speakPunctuation = job->speakPunctuation;
    job->pieces.insert(request.pieceId, std::move(piece));
    ++job->inFlight;
    m_engine->submit(std::move(request));
}

void SpVoice::feedWave(SpeechJob *job)
{
    SpeechOutput *out = outputOf(job->target);
    const qint64 aheadLimit = qint64(kAheadSeconds * out->pcmFormat().sampleRate);
    while (!job->wave->atEnd() && (!out->isRealTime() || out->writtenFrames() - out->heardFrames() < aheadLimit)) {
        const QVector<qint16> block = job->wave->read(kWaveBlockFrames);
        const int frames = int(block.size() / qMax(1, job->wave->channels()));
        if (frames > 0)
            writeAudio(job, job->converter->convert(block.constData(), frames));
        job->inputFrames += frames;
    }
}

void SpVoice::writeAudio(SpeechJob *job, const QByteArray &pcm)
{
    if (pcm.isEmpty())
        return;
    if (SpeechOutput *out = outputOf(job->target))
        out->write(pcm);
}

void SpVoice::processChunk(SynthesisChunk &chunk)
{
    if (!m_channel->isCurrent(chunk.generation) || m_jobs.empty())
        return;
    SpeechJob *job = m_jobs.front().get();
    auto it = job->pieces.find(chunk.pieceId);
    if (it == job->pieces.end())
        return;
    const SpeechPiece &piece = it.value();
    if (chunk.pieceId != job->currentPiece) {
        job->currentPiece = chunk.pieceId;
        job->pieceBase = job->inputFrames;
        const QString voiceName = piece.voiceName.isEmpty() ? job->voiceName : piece.voiceName;
        if (voiceName != job->lastVoiceName) {
            job->lastVoiceName = voiceName;
            SpeechScheduledEvent change;
            change.kind = SpeechScheduledEvent::VoiceChange;
            change.token = tokenForVoiceName(voiceName);
            schedule(job, change, job->pieceBase);
        }
        SpeechScheduledEvent sentence;
        sentence.kind = SpeechScheduledEvent::Sentence;
        sentence.position = piece.start;
        sentence.length = piece.length;
        if (piece.length > 0)
            schedule(job, sentence, job->pieceBase);
    }
    for (const EngineEvent &e : chunk.events) {
        SpeechScheduledEvent ev;
        switch (e.type) {
        case EngineEvent::Word: {
            ev.kind = SpeechScheduledEvent::Word;
            ev.position = piece.offsetOf(e.textPosition);
            ev.length = piece.offsetOf(e.textPosition + e.length) - ev.position;
            if (piece.ssml) {
                // espeak-ng stretches the last word of a run over the markup after it.
                const qsizetype tag = QStringView(job->text).mid(ev.position, ev.length).indexOf(QLatin1Char('<'));
                if (tag >= 0)
                    ev.length = qint32(tag);
                while (ev.length > 0 && job->text.at(ev.position + ev.length - 1).isSpace())
                    --ev.length;
            }
            if (ev.length <= 0 || isBlank(job->text, ev.position, ev.length))
                continue;   // espeak-ng reports the blank after some symbols as a word
            break;
        }
        case EngineEvent::Mark:
            ev.kind = SpeechScheduledEvent::Bookmark;
            ev.text = QString::fromUtf8(e.name);
            break;
        case EngineEvent::Phoneme:
            ev.kind = SpeechScheduledEvent::Phoneme;
            ev.text = QString::fromUtf8(e.name);
            break;
        default:
            continue;
        }
        schedule(job, ev, job->pieceBase + e.sample);
    }
    if (!chunk.samples.isEmpty()) {
        writeAudio(job, job->converter->convert(chunk.samples.constData(), int(chunk.samples.size())));
        job->inputFrames += chunk.samples.size();
    }
    if (chunk.pieceEnd) {
        job->pieces.erase(it);
        --job->inFlight;
    }
}

void SpVoice::schedule(SpeechJob *job, SpeechScheduledEvent event, qint64 inputFrame)
{
    SpeechOutput *out = outputOf(job->target);
    const qint64 offset = job->converter ? qint64(std::llround(inputFrame * job->converter->ratio())) : 0;
    event.stream = job->stream;
    event.frame = job->baseFrame + offset;
    event.streamPosition = offset * job->bytesPerFrame;
    m_events.push_back(Pending{event, job->target, out && out->isRealTime()});
}

void SpVoice::fireDueEvents()
{
    QPointer<SpVoice> self(this);
    // The heard position costs a round to the sound server: once per pass.
    SpeechOutput *heardOf = nullptr;
    qint64 heard = 0;
    while (self && !m_events.empty()) {
        const Pending &front = m_events.front();
        if (front.realTime && front.target) {
            SpeechOutput *out = outputOf(front.target);
            if (out && out != heardOf) {
                heardOf = out;
                heard = out->heardFrames();
            }
            if (out && heard < front.event.frame)
                break;
        }
        const SpeechScheduledEvent event = front.event;
        m_events.pop_front();
        emitEvent(event);
    }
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
        m_heardStream = e.stream;
        m_heardSentence = e.position;
        emit Sentence(e.stream, e.streamPosition, e.position, e.length);
        break;
    case SpeechScheduledEvent::VoiceChange:
        emit VoiceChange(e.stream, e.streamPosition, e.token);
        break;
    case SpeechScheduledEvent::Bookmark:
        emit Bookmark(e.stream, e.streamPosition, e.text, e.text.toInt());
        break;
    case SpeechScheduledEvent::Phoneme:
        emit Phoneme(e.stream, e.streamPosition, e.duration, 0, 0, e.phoneId);
        break;
    }
}

void SpVoice::updateTimer()
{
    const bool busy = isBusy();
    if (busy && !m_timer.isActive())
        m_timer.start();
    else if (!busy && m_timer.isActive())
        m_timer.stop();
}
