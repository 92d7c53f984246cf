#include "SpeechScheduler.h"

#include "SentenceRules.h"
#include "SpeechConverter.h"
#include "SpeechJob.h"
#include "SpeechOutput.h"
#include "SpeechTextSource.h"
#include "SpeechWaveReader.h"
#include "SynthesisChannel.h"
#include "SynthesisChunk.h"

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <cmath>
#include <utility>

namespace {
// How far synthesis runs ahead of what is heard on a real-time output.
constexpr double kAheadSeconds = 2.0;
constexpr int kInFlightRealTime = 2;
constexpr int kInFlightFile = 16;
// A file's audio is taken from the synthesizer in runs of this many samples.
constexpr int kFileWakeSamples = SynthesisChannel::MaxJoinedSamples / 2;
constexpr int kWaveBlockFrames = 4096;
// The synthesizer's audio for a file goes to the converter in blocks of this many samples.
constexpr int kFileBlockFrames = 4096;
// A paragraph's pause beyond a sentence's, as espeak-ng makes it at 175 words a minute.
constexpr double kParagraphExtraSeconds = 0.225;

// Null both for a stream that is gone and for one that is no SpeechOutput; callers must check.
SpeechOutput *outputOf(SpeechStream *stream)
{
    return dynamic_cast<SpeechOutput *>(stream);
}

bool isBlank(const QString &text, qint32 position, qint32 length)
{
    if (position < 0 || position + length > text.size())
        return false;
    for (qint32 i = position; i < position + length; ++i)
        if (!text.at(i).isSpace())
            return false;
    return true;
}
// In markup, espeak-ng puts the first word after a sentence's end one
// character late when a tag stands near that end ("Ende.</b> Neu" gives
// "eu"): back to the start of the word.
qint32 wordStart(const QString &text, qint32 position, qint32 *length = nullptr)
{
    if (position < 1 || position >= text.size() || !text.at(position).isLetterOrNumber()
        || !text.at(position - 1).isLetterOrNumber() || (position >= 2 && text.at(position - 2).isLetterOrNumber()))
        return position;
    if (length)
        ++*length;
    return position - 1;
}
} // namespace

SpeechScheduler::SpeechScheduler(std::shared_ptr<SynthesisChannel> channel, Services services)
    : m_channel(std::move(channel)), m_services(std::move(services))
{
}

SpeechScheduler::~SpeechScheduler() = default;

void SpeechScheduler::enqueue(std::unique_ptr<SpeechJob> job)
{
    m_jobs.push_back(std::move(job));
    feed();
}

bool SpeechScheduler::awaitsChunks() const
{
    // Looking at the front job is enough: feed() submits pieces for no other.
    return !m_jobs.empty() && m_jobs.front()->inFlight > 0;
}

void SpeechScheduler::service()
{
    if (m_outputBusy)
        return;
    auto chunks = m_channel->takeAll();
    for (auto &c : chunks)
        processChunk(c);
    feed();
}

void SpeechScheduler::prime(SpeechOutput *out, qint64 timeoutNs, qint64 fillNs)
{
    // The synthesizer's first chunk takes a fraction of a millisecond:
    // waiting for it here hands it to the output at once instead of after a
    // round through the event loop. Events still fire later, as heard.
    // An output that starts playing only once it holds some audio gets
    // that much here too, up to fillNs: what comes after Speak (the
    // interface's own work) would otherwise hold the first sound back.
    QElapsedTimer clock;
    clock.start();
    const qint64 before = out->writtenFrames();
    const qint64 wanted = qMax<qint64>(1, out->startFrames());
    const auto pending = [&] {
        const qint64 written = out->writtenFrames() - before;
        return written == 0 ? clock.nsecsElapsed() < timeoutNs : written < wanted && clock.nsecsElapsed() < fillNs;
    };
    while (!m_jobs.empty() && pending()) {
        if (!m_channel->waitForChunk(1))
            continue;
        auto chunks = m_channel->takeAll();
        for (auto &c : chunks)
            processChunk(c);
        feed();
    }
    feed();
}

void SpeechScheduler::endSession(SpeechJob *job)
{
    if (job->session == 0)
        return;
    SynthesisRequest end;
    end.session = job->session;
    end.endsSession = true;
    job->session = 0;
    m_services.submit(std::move(end));
}

void SpeechScheduler::purge()
{
    // The jobs leave the queue before their outputs are purged: an output
    // that lets the event loop run meanwhile may have a new job queued or
    // the queue purged again, and neither may touch the ones walked here.
    m_channel->purge();
    m_clock.clear();
    std::deque<std::unique_ptr<SpeechJob>> dropped;
    dropped.swap(m_jobs);
    if (m_heardTail)
        dropped.push_back(std::move(m_heardTail));
    QList<QPointer<SpeechStream>> outputs;
    for (const auto &job : dropped) {
        endSession(job.get());
        if (job->target && !outputs.contains(job->target))
            outputs.append(job->target);
    }
    dropped.clear();
    const bool wasBusy = std::exchange(m_outputBusy, true);
    for (const QPointer<SpeechStream> &stream : outputs)
        if (SpeechOutput *out = outputOf(stream))
            out->purge();
    m_outputBusy = wasBusy;
}

int SpeechScheduler::skipSentences(int count, bool paused)
{
    // Skipping restarts the synthesis of the stream being heard at another
    // sentence, counted from the one being heard: 0 starts it again, -1
    // goes to the one before, 1 to the next. That takes a real-time output.
    if (m_heardTail && m_heardTail->stream == m_clock.heardStream() && m_clock.holdsStream(m_heardTail->stream)
        && (m_jobs.empty() || m_jobs.front()->stream != m_heardTail->stream)) {
        // The stream heard is synthesized to its end: it takes the front
        // again, and the one after it, begun already, starts anew later.
        if (!m_jobs.empty() && m_jobs.front()->started && !resetJob(m_jobs.front().get()))
            return 0;
        m_jobs.push_front(std::move(m_heardTail));
    }
    if (m_jobs.empty())
        return 0;
    SpeechJob *job = m_jobs.front().get();
    SpeechOutput *out = outputOf(job->target);
    if (!job->started || !job->restartAt || !out || !out->isRealTime() || m_clock.heardStream() != job->stream)
        return 0;
    const QString &text = sentenceText(job);
    const qint32 size = qint32(text.size());
    const qint32 first = SentenceRules::startOf(text, job->firstPosition, job->firstPosition);
    const qint32 heard = m_clock.heardPosition() < 0 ? first : m_clock.heardPosition();
    qint32 from = SentenceRules::startOf(text, heard, first);
    int skipped = 0;
    for (; skipped < count && from < size; ++skipped)
        from = SentenceRules::nextStart(text, from);
    for (; skipped > count && from > first; --skipped)
        from = SentenceRules::previousStart(text, from, first);
    if (count < 0)
        skipped = count;   // before the first sentence is the first sentence

    m_channel->purge();
    m_clock.clear();
    // Closing the sound server's stream may run a nested event loop: the
    // voice's timer must find nothing to do meanwhile, and what it did
    // otherwise (a purge) ends the skip.
    const bool wasBusy = std::exchange(m_outputBusy, true);
    out->purge();
    m_outputBusy = wasBusy;
    if (m_jobs.empty() || m_jobs.front().get() != job)
        return 0;
    m_clock.setHeardPosition(from);
    job->source = job->restartAt(from);
    job->pieces.clear();
    job->inFlight = 0;
    job->currentPiece = -1;
    job->inputFrames = job->pieceBase = 0;
    job->sentenceFrom = job->sentenceTo = -1;
    if (!out->prepare())
        return -1;
    job->converter = takeConverter(m_services.sampleRate(), 1, out->pcmFormat(), job->speed);
    job->converter->setGain(job->gain);
    job->baseFrame = out->writtenFrames();
    // An event at the reopened output's first frame counts as heard at
    // once; paused, the new place's first word would show before a sound.
    if (paused)
        ++job->baseFrame;
    feed();
    return skipped;
}

bool SpeechScheduler::resetJob(SpeechJob *job)
{
    if (!job->restartAt)
        return false;
    job->source = job->restartAt(job->firstPosition);
    job->pieces.clear();
    job->inFlight = 0;
    job->currentPiece = -1;
    job->inputFrames = job->pieceBase = 0;
    job->sentenceFrom = job->sentenceTo = -1;
    job->converter.reset();
    job->started = false;
    return true;
}

const QString &SpeechScheduler::sentenceText(SpeechJob *job)
{
    if (!job->hasSentenceText) {
        job->sentenceText = SpeechTextSource::sentenceText(job->text, job->textFlags);
        job->hasSentenceText = true;
    }
    return job->sentenceText;
}

void SpeechScheduler::noteSentence(SpeechJob *job, qint32 position, qint64 inputFrame)
{
    // One Sentence event where each sentence of the rules begins to be
    // heard: at the synthesizer's own sentence event, else at the piece or
    // the word that reaches it first.
    if (position >= job->sentenceFrom && position < job->sentenceTo)
        return;
    const QString &text = sentenceText(job);
    const qint32 start = SentenceRules::startOf(text, position, job->firstPosition);
    if (start >= text.size())
        return;   // espeak-ng opens an empty sentence after markup at the end
    job->sentenceFrom = start;
    job->sentenceTo = qMax(position + 1, SentenceRules::nextStart(text, start));
    SpeechScheduledEvent sentence;
    sentence.kind = SpeechScheduledEvent::Sentence;
    sentence.position = start;
    sentence.length = SentenceRules::endOf(text, start) - start;
    schedule(job, sentence, inputFrame);
}

void SpeechScheduler::feed()
{
    if (m_outputBusy)
        return;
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
        // Kept while it is heard, for a skip back into it.
        if (job->restartAt && out->isRealTime())
            m_heardTail = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
}

bool SpeechScheduler::startJob(SpeechJob *job)
{
    SpeechOutput *out = outputOf(job->target);
    if (!out || !out->prepare())
        return false;
    m_channel->setWakeSamples(out->isRealTime() ? 0 : kFileWakeSamples);
    // A file's text is spoken by a synthesizer of its own, started afresh:
    // the same text gives the same file, whatever was spoken before.
    if (!out->isRealTime() && job->source) {
        static std::atomic<quint64> sessions{0};
        job->session = ++sessions;
    }
    // The synthesizer starts on the first piece while the converter is set up.
    if (job->source && !job->source->atEnd())
        submitPiece(job);
    const SpeechPcmFormat format = out->pcmFormat();
    const int inRate = job->wave ? job->wave->sampleRate() : m_services.sampleRate();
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

std::unique_ptr<SpeechConverter> SpeechScheduler::takeConverter(int inputRate, int inputChannels,
                                                               const SpeechPcmFormat &format, double speed)
{
    // The spare may come from a job with another speed, so it is set here; the gain is left to the
    // caller. Moving it out empties the spare, so no two jobs share a converter.
    if (m_spareConverter && m_spareConverter->converts(inputRate, inputChannels, format)) {
        m_spareConverter->setSpeed(speed);
        return std::move(m_spareConverter);
    }
    return m_services.createConverter(inputRate, inputChannels, format, speed);
}

void SpeechScheduler::prepareConverter(const SpeechPcmFormat &format)
{
    // While jobs are queued the spare is left alone; finishJob() supplies one when a job ends.
    if (!m_jobs.empty())
        return;
    const int rate = m_services.sampleRate();
    if (!m_spareConverter || !m_spareConverter->converts(rate, 1, format))
        m_spareConverter = m_services.createConverter(rate, 1, format, 1.0);
}

void SpeechScheduler::finishJob(SpeechJob *job)
{
    if (!job->held.isEmpty())
        writeAudio(job, job->converter->convert(job->held.constData(), int(job->held.size())));
    job->held.clear();
    writeAudio(job, job->converter->flush());
    SpeechScheduledEvent end;
    end.kind = SpeechScheduledEvent::EndStream;
    SpeechOutput *out = outputOf(job->target);
    end.frame = out ? out->writtenFrames() : 0;
    job->converter->clear();
    m_spareConverter = std::move(job->converter);
    endSession(job);
    m_clock.clampStream(job->stream, end.frame);
    end.stream = job->stream;
    end.streamPosition = (end.frame - job->baseFrame) * job->bytesPerFrame;
    m_clock.schedule(end, job->target);
}

void SpeechScheduler::submitPiece(SpeechJob *job)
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
    request.endPause = piece.endPause;
    request.session = job->session;
    job->pieces.insert(request.pieceId, std::move(piece));
    ++job->inFlight;
    m_services.submit(std::move(request));
}

void SpeechScheduler::feedWave(SpeechJob *job)
{
    SpeechOutput *out = outputOf(job->target);
    const qint64 aheadLimit = qint64(kAheadSeconds * out->pcmFormat().sampleRate);
    while (!job->wave->atEnd() && (!out->isRealTime() || out->writtenFrames() - out->heardFrames() < aheadLimit)) {
        const QVector<qint16> block = job->wave->read(kWaveBlockFrames);
        // The block holds the samples of all channels: 8192 stereo values are 4096 frames.
        const int frames = int(block.size() / qMax(1, job->wave->channels()));
        if (frames > 0)
            writeAudio(job, job->converter->convert(block.constData(), frames));
        job->inputFrames += frames;
    }
}

void SpeechScheduler::convertSpeech(SpeechJob *job, const qint16 *samples, int frames)
{
    if (job->session == 0) {
        writeAudio(job, job->converter->convert(samples, frames));
        return;
    }
    // The resampler's output depends a little on where its input is cut,
    // and the synthesizer's runs are cut by timing: a file's speech goes
    // to it in blocks of one size, so the same text gives the same file.
    job->held.append(QVector<qint16>(samples, samples + frames));
    qsizetype at = 0;
    for (; job->held.size() - at >= kFileBlockFrames; at += kFileBlockFrames)
        writeAudio(job, job->converter->convert(job->held.constData() + at, kFileBlockFrames));
    job->held.remove(0, at);
}

void SpeechScheduler::writeAudio(SpeechJob *job, const QByteArray &pcm)
{
    if (pcm.isEmpty())
        return;
    // If the target has gone, the audio is discarded here and feed() later drops the job.
    if (SpeechOutput *out = outputOf(job->target))
        out->write(pcm);
}

void SpeechScheduler::processChunk(SynthesisChunk &chunk)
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
            change.token = m_services.voiceToken(voiceName);
            schedule(job, change, job->pieceBase);
        }
        if (piece.length > 0)
            noteSentence(job, piece.start, job->pieceBase);
    }
    for (const EngineEvent &e : chunk.events) {
        SpeechScheduledEvent ev;
        switch (e.type) {
        case EngineEvent::Word: {
            ev.kind = SpeechScheduledEvent::Word;
            ev.position = piece.offsetOf(e.textPosition);
            ev.length = piece.offsetOf(e.textPosition + e.length) - ev.position;
            if (piece.ssml) {
                ev.position = wordStart(job->text, ev.position, &ev.length);
                // espeak-ng stretches the last word of a run over the markup after it.
                const qsizetype tag = QStringView(job->text).mid(ev.position, ev.length).indexOf(QLatin1Char('<'));
                if (tag >= 0)
                    ev.length = qint32(tag);
                while (ev.length > 0 && job->text.at(ev.position + ev.length - 1).isSpace())
                    --ev.length;
            }
            if (ev.length <= 0 || isBlank(job->text, ev.position, ev.length))
                continue;   // espeak-ng reports the blank after some symbols as a word
            noteSentence(job, ev.position, job->pieceBase + e.sample);
            break;
        }
        case EngineEvent::Sentence:
            noteSentence(job, piece.ssml ? wordStart(job->text, piece.offsetOf(e.textPosition)) : piece.offsetOf(e.textPosition),
                         job->pieceBase + e.sample);
            continue;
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
        convertSpeech(job, chunk.samples.constData(), int(chunk.samples.size()));
        job->inputFrames += chunk.samples.size();
    }
    if (chunk.pieceEnd && piece.paragraphEnd && job->converter) {
        // The synthesizer ends each piece with a sentence's pause; a
        // paragraph's is longer by about this much at its normal rate.
        const int frames = int(std::lround(m_services.sampleRate() * kParagraphExtraSeconds * 175.0
                                           / qMax(80, job->wordsPerMinute)));
        const QVector<qint16> silence(frames, 0);
        convertSpeech(job, silence.constData(), frames);
        job->inputFrames += frames;
    }
    if (chunk.pieceEnd) {
        job->pieces.erase(it);
        --job->inFlight;
    }
}

void SpeechScheduler::schedule(SpeechJob *job, SpeechScheduledEvent event, qint64 inputFrame)
{
    // With a ratio of 2, base frame 500 and 2 bytes per frame, input frame 1000 becomes output
    // frame 2500 and stream position 4000. The position leaves out the base, as it counts only
    // this stream's audio.
    const qint64 offset = job->converter ? qint64(std::llround(inputFrame * job->converter->ratio())) : 0;
    event.stream = job->stream;
    event.frame = job->baseFrame + offset;
    event.streamPosition = offset * job->bytesPerFrame;
    m_clock.schedule(event, job->target);
}
