/*
 * Runs one worker thread that loads the back end, collects the voices and then turns queued
 * requests into chunks of samples and events. Callers on other threads only set flags or queue
 * requests under m_mutex and wake the worker through m_wake; waiting callers sleep on that same
 * condition. Each chunk goes to the channel named in its request, tagged with the generation and
 * piece it belongs to. A generation that is no longer current stops the work for it. A piece taken
 * up for synthesis closes with an end chunk, whether it succeeded or not.
 */
#include "SpeechEngine.h"

#include "PiperSynthesizer.h"
#include "PiperVoiceFolder.h"
#include "SpeechBackend.h"
#include "SpeechBackendLoader.h"
#include "SpeechConverter.h"
#include "SpeechSynthesizer.h"
#include "SynthesisChannel.h"
#include "SynthesisOutput.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// Hands the runs of one request's synthesis to its voice's channel, as
// long as the voice still wants them.
class ChannelOutput : public SynthesisOutput
{
public:
    explicit ChannelOutput(const SynthesisRequest &request) : m_request(request) {}

    // Returning false tells the synthesizer to stop. The generation is checked before the push, so
    // stale audio is not queued, and again after it, so a purge that came meanwhile is noticed
    // without waiting for the next run.
    bool deliver(QVector<qint16> samples, QVector<EngineEvent> events) override
    {
        if (!m_request.channel->isCurrent(m_request.generation))
            return false;   // purged: stop this synthesis now
        if (!samples.isEmpty() || !events.isEmpty()) {
            SynthesisChunk chunk;
            chunk.generation = m_request.generation;
            chunk.pieceId = m_request.pieceId;
            chunk.samples = std::move(samples);
            chunk.events = std::move(events);
            m_request.channel->push(std::move(chunk));
            // Remembered because a piece that has already handed something over cannot be started
            // again without repeating it.
            m_delivered = true;
        }
        return m_request.channel->isCurrent(m_request.generation);
    }
    bool hasDelivered() const { return m_delivered; }

private:
    const SynthesisRequest &m_request;
    bool m_delivered = false;
};

} // namespace

// A local static is initialised once even when several threads make the first call together, so
// they all get the same worker.
std::shared_ptr<SpeechEngine> SpeechEngine::shared()
{
    // The synthesis library can be initialized once per process only (its
    // termination hangs on its own helper thread), so the worker lives
    // until exit.
    static const std::shared_ptr<SpeechEngine> instance(new SpeechEngine());
    return instance;
}

// The folders are found here, on the caller's thread, where the
// application object is known to exist.
SpeechEngine::SpeechEngine() : m_pluginDirs(SpeechBackendLoader::searchDirectories())
{
    // The thread starts in the body, not in the initialiser list: m_thread is declared before the
    // mutex, the condition and the flags, and run() uses them at once.
    m_thread = std::thread([this] { run(); });
}

void SpeechEngine::requestLoad() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_loadRequested)
            return;
        m_loadRequested = true;
    }
    // Worker and waiting callers share this condition, so notify_one could wake a caller and leave
    // the worker asleep.
    m_wake.notify_all();
}

void SpeechEngine::setPiperVoiceFolder(const QString &folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_piperFolder = folder;
}

bool SpeechEngine::isInitialized() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialized;
}

// Flag and list are handled under one lock here and in run(), so a callback is either queued
// before the swap or called here, never lost or called twice.
void SpeechEngine::whenInitialized(std::function<void()> callback)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized) {
            m_whenInitialized.push_back(std::move(callback));
            return;
        }
    }
    // Called without the lock, as the mutex is not recursive and a callback that asks
    // isInitialized() would lock it a second time.
    callback();
}

SpeechBackend *SpeechEngine::backend() const
{
    requestLoad();
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_loaded is set after a failed load too, so the wait ends and null is returned. It comes
    // before the library's initialisation, so this can return earlier than waitUntilInitialized().
    m_wake.wait(lock, [this] { return m_loaded; });
    return m_backend;
}

void SpeechEngine::waitUntilInitialized() const
{
    requestLoad();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_initialized; });
}

// Requests still queued are dropped, but one being synthesized is not interrupted here: the join
// waits until the worker gets back to its loop.
SpeechEngine::~SpeechEngine()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_requests.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void SpeechEngine::submit(SynthesisRequest request)
{
    // Speech may be submitted before anything has asked for the load; the request then stays
    // queued until the worker has finished initialising.
    requestLoad();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_all();
}

void SpeechEngine::run()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopping || m_loadRequested; });
        if (m_stopping)
            return;
    }
    loadBackend();
    // Needs the back end from the step before. Both steps may fail, and the worker still goes on
    // to set m_initialized, so waiting callers are released and requests are still answered.
    initialize();
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialized = true;
        waiting.swap(m_whenInitialized);
    }
    m_wake.notify_all();
    // The list was swapped out under the lock, so the callbacks run on this thread without holding
    // it.
    for (const auto &callback : waiting)
        callback();

    for (;;) {
        SynthesisRequest request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
            if (m_stopping)
                break;
            request = std::move(m_requests.front());
            // A request without a channel that does not end a session only asks for a voice to be
            // prepared. With such requests for A, B and C queued, A and B are passed over and C is
            // prepared, even if speech requests stand between them.
            m_requests.pop_front();
            // Only the last voice chosen is worth loading ahead: going
            // through the list past several Piper voices loads one model.
            if (!request.channel && !request.endsSession
                && std::any_of(m_requests.begin(), m_requests.end(),
                               [](const SynthesisRequest &r) { return !r.channel && !r.endsSession; }))
                continue;
        }
        // Speech whose generation was purged while it waited is dropped here, without an end
        // chunk.
        if (request.endsSession)
            m_isolated.erase(request.session);
        else if (!request.channel && m_piper && PiperSynthesizer::isPiperVoice(request.voiceName))
            m_piper->prepare(request.voiceName);
        else if (request.channel && request.channel->isCurrent(request.generation))
            synthesize(request);
    }
}

void SpeechEngine::loadBackend()
{
    QString error;
    SpeechBackend *backend = SpeechBackendLoader::load(m_pluginDirs, &error);
    if (!backend)
        qWarning("Speech is unavailable: the speech back end did not load: %s", qUtf8Printable(error));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_backend = backend;
        m_loaded = true;
    }
    m_wake.notify_all();
}

// On failure the sample rate stays 0, which isAvailable() reports as no speech. The fields are
// written without the lock: readers first wait for m_initialized, which is set under the mutex
// afterwards.
void SpeechEngine::initialize()
{
    if (!m_backend)
        return;
    auto synthesizer = m_backend->createSynthesizer();
    if (!synthesizer || !synthesizer->initialize()) {
        qWarning("Speech is unavailable: the synthesizer did not start");
        return;
    }
    m_sampleRate = synthesizer->sampleRate();
    m_voices = synthesizer->voices();
    m_synthesizer = std::move(synthesizer);
    // Comes last because it checks names against m_voices, converts to m_sampleRate and appends to
    // the list.
    addPiperVoices();
}

void SpeechEngine::addPiperVoices()
{
    QString folder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        folder = m_piperFolder;
    }
    if (folder.isEmpty())
        folder = PiperVoiceFolder::defaultFolder();
    // Accepts a voice's name or its language, ignoring case: "DE" matches a voice whose language
    // is "de".
    const auto hasEspeakVoice = [this](const QString &name) {
        for (const SpeechVoiceInfo &v : m_voices)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0 || v.language.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QList<PiperVoiceEntry> found = PiperVoiceFolder::scan(folder, hasEspeakVoice);
    if (found.isEmpty())
        return;
    const QStringList command = PiperSynthesizer::helperCommand(m_pluginDirs);
    if (command.isEmpty())
        return;   // why is in the log: the voices are left out
    SpeechBackend *backend = m_backend;
    const int rate = m_sampleRate;
    // The converter takes one channel at the model's own rate and gives the engine's, with speed
    // and gain unchanged: 16000 in and 22050 out, say. The lambda holds copies, so it does not
    // depend on this function's locals.
    m_piper = std::make_unique<PiperSynthesizer>(
        command, rate, found, [backend, rate](int inputRate) {
            SpeechPcmFormat format;
            format.sampleRate = rate;
            return backend->createConverter(inputRate, 1, format, 1.0, 1.0);
        });
    m_voices += m_piper->voices();
}

// Picks the synthesizer by request: Piper for its voices, one per session for a non-zero session,
// else the shared one. If none is there, the piece only gets its failed end chunk.
void SpeechEngine::synthesize(const SynthesisRequest &request)
{
    bool ok = false;
    SpeechSynthesizer *synthesizer = m_synthesizer.get();
    const bool piper = PiperSynthesizer::isPiperVoice(request.voiceName);
    if (piper) {
        synthesizer = m_piper.get();
    } else if (request.session != 0 && m_synthesizer) {
        auto it = m_isolated.find(request.session);
        if (it == m_isolated.end()) {
            // A session left open (its speech purged) gives way: a few
            // files written at once are the most there are.
            constexpr size_t MaxSessions = 4;
            // The map is ordered by session number, so the lowest goes first: with four open, a
            // fifth session drops one and takes its place.
            while (m_isolated.size() >= MaxSessions)
                m_isolated.erase(m_isolated.begin());
            auto fresh = m_backend->createIsolatedSynthesizer();
            // The engine reports a single sample rate for all its speech, so a synthesizer with
            // another rate cannot be used.
            if (fresh && (!fresh->initialize() || fresh->sampleRate() != m_sampleRate))
                fresh.reset();
            if (!fresh)
                qWarning("The speech of a file is not written by a synthesizer of its own: the same text may "
                         "come out a little different each time");
            it = m_isolated.emplace(request.session, std::move(fresh)).first;
        }
        if (it->second)
            synthesizer = it->second.get();
    }
    if (synthesizer) {
        ChannelOutput output(request);
        ok = synthesizer->synthesize(request, output);
        if (!ok && !piper && synthesizer != m_synthesizer.get() && request.channel->isCurrent(request.generation)) {
            // The file's own synthesizer has gone: the rest of its speech
            // comes from the engine's, whole if not the same byte for byte.
            qWarning("The synthesizer of a file has stopped: the rest of the file is spoken by the program's own");
            // The entry stays as null, so later pieces of this session go to the shared
            // synthesizer without trying to start another process.
            m_isolated[request.session].reset();
            // Only a piece that has delivered nothing is spoken again; otherwise its beginning
            // would be heard twice, so it ends as failed.
            if (!output.hasDelivered()) {
                ChannelOutput again(request);
                ok = m_synthesizer->synthesize(request, again);
            }
        }
    }
    // Pushed on success and failure alike, after the piece's last samples, so the receiver can
    // tell that nothing more follows for this pieceId.
    SynthesisChunk end;
    end.generation = request.generation;
    end.pieceId = request.pieceId;
    end.pieceEnd = true;
    end.failed = !ok;
    request.channel->push(std::move(end));
}
