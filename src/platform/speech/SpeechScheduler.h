#pragma once

#include "SpeechEventClock.h"
#include "SpeechPcmFormat.h"
#include "SpeechTypes.h"
#include "SynthesisRequest.h"

#include <deque>
#include <functional>
#include <memory>

class SpeechConverter;
class SpeechOutput;
class SpeechStream;
class SynthesisChannel;
struct SpeechJob;
struct SynthesisChunk;

// The job queue of one voice: it hands the front job's text to the
// synthesizer piece by piece, a little ahead of what is heard, converts
// the audio that comes back through the channel and writes it to the
// job's output, and schedules every event on the event clock at the frame
// where its audio lies. A plain class: the synthesizer, the converters and
// the voice names come from the services it is given, so it runs against
// fakes as well as the engine.
class SpeechScheduler
{
public:
    struct Services
    {
        // Queues a piece for synthesis; its chunks come back through the channel.
        std::function<void(SynthesisRequest)> submit;
        std::function<std::unique_ptr<SpeechConverter>(int inputRate, int inputChannels,
                                                       const SpeechPcmFormat &output, double speed)> createConverter;
        // The synthesizer's sample rate.
        std::function<int()> sampleRate;
        // A voice change event's token for a voice name.
        std::function<SpObjectToken(const QString &voiceName)> voiceToken;
    };

    SpeechScheduler(std::shared_ptr<SynthesisChannel> channel, Services services);
    ~SpeechScheduler();
    SpeechScheduler(const SpeechScheduler &) = delete;
    SpeechScheduler &operator=(const SpeechScheduler &) = delete;

    // Queues a job; its stream starts once the jobs before it are done.
    void enqueue(std::unique_ptr<SpeechJob> job);
    // Takes the synthesized chunks, writes their audio and queues more text.
    void service();
    // Waits up to timeoutNs for the first chunk of a new stream and hands
    // it to the output at once, then up to fillNs in all for the audio the
    // output holds before it starts playing.
    void prime(SpeechOutput *out, qint64 timeoutNs, qint64 fillNs);
    // Drops every job, its queued audio and its events.
    void purge();
    // Skips count sentences from the one being heard, in the stream being
    // heard (0 starts it again, -1 goes back one); the count skipped, or
    // -1 when the output failed. Past the last sentence the stream ends.
    // paused: the output is paused, and the new place must wait for it.
    int skipSentences(int count, bool paused = false);
    // Sets up a converter ahead for the output's format.
    void prepareConverter(const SpeechPcmFormat &format);

    bool hasJobs() const { return !m_jobs.empty(); }
    // The front job waits for the synthesizer.
    bool awaitsChunks() const;
    SpeechEventClock &clock() { return m_clock; }
    const SpeechEventClock &clock() const { return m_clock; }
    SynthesisChannel &channel() { return *m_channel; }

private:
    void feed();
    bool startJob(SpeechJob *job);
    void finishJob(SpeechJob *job);
    // A begun job back to its start, to begin again later.
    bool resetJob(SpeechJob *job);
    void submitPiece(SpeechJob *job);
    // The synthesizer's samples through the job's converter to its output.
    void convertSpeech(SpeechJob *job, const qint16 *samples, int frames);
    // The job's own synthesizer (a file's) is no longer needed.
    void endSession(SpeechJob *job);
    void feedWave(SpeechJob *job);
    void processChunk(SynthesisChunk &chunk);
    void writeAudio(SpeechJob *job, const QByteArray &pcm);
    void schedule(SpeechJob *job, SpeechScheduledEvent event, qint64 inputFrame);
    const QString &sentenceText(SpeechJob *job);
    void noteSentence(SpeechJob *job, qint32 position, qint64 inputFrame);
    std::unique_ptr<SpeechConverter> takeConverter(int inputRate, int inputChannels, const SpeechPcmFormat &format,
                                                   double speed);

    std::shared_ptr<SynthesisChannel> m_channel;
    Services m_services;
    std::deque<std::unique_ptr<SpeechJob>> m_jobs;   // front is rendering
    // The last job synthesized to its end on a real-time output, while it may still be heard.
    std::unique_ptr<SpeechJob> m_heardTail;
    // The last stream's converter, kept for the next with the same formats.
    std::unique_ptr<SpeechConverter> m_spareConverter;
    int m_nextPiece = 1;
    // An output is being purged (which may run the event loop): the
    // voice's timer finds nothing to do meanwhile.
    bool m_outputBusy = false;
    SpeechEventClock m_clock;
};
