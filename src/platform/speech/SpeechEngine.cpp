#include "SpeechEngine.h"

#include "SynthesisChannel.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace {

// What the synthesis callback works on: only the worker thread sets and
// reads it, during one espeak_Synth call.
struct CallbackContext
{
    const SynthesisRequest *request = nullptr;
};
CallbackContext g_context;

QString languageOf(const espeak_VOICE *voice)
{
    // languages: priority byte, name, NUL, ... terminated by an empty name.
    if (!voice->languages || !voice->languages[0])
        return QString();
    return QString::fromUtf8(voice->languages + 1);
}

QString baseName(const char *identifier)
{
    const QString id = QString::fromUtf8(identifier ? identifier : "");
    return id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
}

int synthCallback(short *wav, int numSamples, espeak_EVENT *events);

} // namespace

std::shared_ptr<SpeechEngine> SpeechEngine::shared()
{
    // espeak-ng can be initialized once per process only (its termination
    // hangs on its own helper thread), so the worker lives until exit.
    static const std::shared_ptr<SpeechEngine> instance(new SpeechEngine());
    return instance;
}

SpeechEngine::SpeechEngine()
{
    m_thread = std::thread([this] { run(); });
}

void SpeechEngine::waitUntilInitialized() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_initialized; });
}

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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_all();
}

void SpeechEngine::run()
{
    initialize();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialized = true;
    }
    m_wake.notify_all();

    for (;;) {
        SynthesisRequest request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
            if (m_stopping)
                break;
            request = std::move(m_requests.front());
            m_requests.pop_front();
        }
        if (request.channel && request.channel->isCurrent(request.generation))
            synthesize(request);
    }
}

void SpeechEngine::initialize()
{
    m_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr,
                                     espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (m_sampleRate <= 0) {
        m_sampleRate = 0;
        return;
    }
    espeak_SetSynthCallback(&synthCallback);
    // Loudness is scaled on our side: espeak-ng's own volume falls silent
    // long before 0.
    espeak_SetParameter(espeakVOLUME, 100, 0);

    QList<SpeechVoiceInfo> german, others;
    QString germanName;
    for (const espeak_VOICE **v = espeak_ListVoices(nullptr); v && *v; ++v) {
        SpeechVoiceInfo info;
        info.language = languageOf(*v);
        info.name = baseName((*v)->identifier);
        info.gender = (*v)->gender == 2 ? 2 : 1;
        if (info.language == QLatin1String("de")) {
            info.description = QStringLiteral("Deutsch (de)");
            germanName = info.name;
            german.append(info);
        } else {
            info.description = QStringLiteral("%1 (%2)").arg(QString::fromUtf8((*v)->name), info.language);
            others.append(info);
        }
    }
    if (!germanName.isEmpty()) {
        espeak_VOICE variantFilter;
        std::memset(&variantFilter, 0, sizeof variantFilter);
        variantFilter.languages = "variant";
        for (const espeak_VOICE **v = espeak_ListVoices(&variantFilter); v && *v; ++v) {
            SpeechVoiceInfo info;
            const QString variant = baseName((*v)->identifier);
            info.language = QStringLiteral("de");
            info.name = germanName + QLatin1Char('+') + variant;
            info.gender = (*v)->gender == 2 ? 2 : 1;
            info.description = QStringLiteral("Deutsch %1 (de+%2)").arg(QString::fromUtf8((*v)->name), variant);
            german.append(info);
        }
    }
    m_voices = german + others;
    // Descriptions are what the voice list shows and matches on: keep them unique.
    for (int i = 0; i < m_voices.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (m_voices[j].description == m_voices[i].description) {
                m_voices[i].description += QStringLiteral(" [%1]").arg(m_voices[i].name);
                break;
            }
}

void SpeechEngine::synthesize(const SynthesisRequest &request)
{
    if (m_sampleRate <= 0) {
        SynthesisChunk failed;
        failed.generation = request.generation;
        failed.pieceId = request.pieceId;
        failed.pieceEnd = true;
        failed.failed = true;
        request.channel->push(std::move(failed));
        return;
    }
    if (request.voiceName != m_currentVoice) {
        if (espeak_SetVoiceByName(request.voiceName.constData()) == EE_OK)
            m_currentVoice = request.voiceName;
        m_currentRate = m_currentPitch = m_currentPunctuation = -1;
    }
    if (request.wordsPerMinute != m_currentRate) {
        espeak_SetParameter(espeakRATE, request.wordsPerMinute, 0);
        m_currentRate = request.wordsPerMinute;
    }
    if (request.pitch != m_currentPitch) {
        espeak_SetParameter(espeakPITCH, request.pitch, 0);
        m_currentPitch = request.pitch;
    }
    const int punctuation = request.speakPunctuation ? espeakPUNCT_ALL : espeakPUNCT_NONE;
    if (punctuation != m_currentPunctuation) {
        espeak_SetParameter(espeakPUNCTUATION, punctuation, 0);
        m_currentPunctuation = punctuation;
    }

    g_context.request = &request;
    unsigned int flags = espeakCHARS_UTF8 | (request.ssml ? espeakSSML : 0);
    // The end position argument reads past the text in this espeak-ng
    // version: the request always holds exactly the piece to speak.
    const espeak_ERROR rc = espeak_Synth(request.text.constData(), size_t(request.text.size()) + 1, 0,
                                         POS_CHARACTER, 0, flags, nullptr, nullptr);
    g_context.request = nullptr;

    SynthesisChunk end;
    end.generation = request.generation;
    end.pieceId = request.pieceId;
    end.pieceEnd = true;
    end.failed = rc != EE_OK;
    request.channel->push(std::move(end));
}

namespace {

int synthCallback(short *wav, int numSamples, espeak_EVENT *events)
{
    const SynthesisRequest *request = g_context.request;
    if (!request)
        return 1;
    if (!request->channel->isCurrent(request->generation))
        return 1;   // purged: stop this synthesis now

    SynthesisChunk chunk;
    chunk.generation = request->generation;
    chunk.pieceId = request->pieceId;
    if (wav && numSamples > 0)
        chunk.samples = QVector<qint16>(wav, wav + numSamples);
    for (espeak_EVENT *e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        EngineEvent ev;
        ev.textPosition = e->text_position;
        ev.length = e->length;
        ev.sample = e->sample;
        switch (e->type) {
        case espeakEVENT_WORD:
            if (e->length <= 0)
                continue;   // espeak-ng emits empty words now and then
            ev.type = EngineEvent::Word;
            break;
        case espeakEVENT_SENTENCE:
            ev.type = EngineEvent::Sentence;
            break;
        case espeakEVENT_MARK:
            ev.type = EngineEvent::Mark;
            ev.name = QByteArray(e->id.name ? e->id.name : "");
            break;
        case espeakEVENT_PHONEME:
            ev.type = EngineEvent::Phoneme;
            ev.name = QByteArray(e->id.string, int(strnlen(e->id.string, sizeof e->id.string)));
            break;
        default:
            continue;
        }
        chunk.events.append(ev);
    }
    if (!chunk.samples.isEmpty() || !chunk.events.isEmpty())
        request->channel->push(std::move(chunk));
    return request->channel->isCurrent(request->generation) ? 0 : 1;
}

} // namespace
