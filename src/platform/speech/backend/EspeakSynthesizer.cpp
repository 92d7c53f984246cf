/*
 * Speaks text through espeak-ng and passes the audio and its events on while they are being made.
 * initialize() has to succeed first: it learns the sample rate, registers the callback and builds
 * the voice list. synthesize() then brings the library's settings up to date, points g_output at
 * the caller's output and runs espeak_Synth, which calls synthCallback() block by block until the
 * text ends or the output refuses more. Settings already sent are remembered, so that just the
 * changed ones go out again.
 */
#include "EspeakSynthesizer.h"

#include "SynthesisOutput.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace {

// Where the synthesis callback hands its audio: set only for the length
// of one espeak_Synth call, on the thread that makes it.
SynthesisOutput *g_output = nullptr;

QString languageOf(const espeak_VOICE *voice)
{
    // languages: priority byte, name, NUL, ... terminated by an empty name.
    if (!voice->languages || !voice->languages[0])
        return QString();
    // Skips the priority byte and stops at the first NUL, so just the first language counts: the
    // bytes 5, 'd', 'e', 0 give "de".
    return QString::fromUtf8(voice->languages + 1);
}

QString baseName(const char *identifier)
{
    const QString id = QString::fromUtf8(identifier ? identifier : "");
    // "gmw/de" becomes "de"; without a slash lastIndexOf() gives -1, and mid(0) keeps the whole
    // name.
    return id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
}

int synthCallback(short *wav, int numSamples, espeak_EVENT *events)
{
    // To espeak-ng a return value of 1 means stop and 0 means go on.
    if (!g_output)
        return 1;
    QVector<qint16> samples;
    if (wav && numSamples > 0)
        samples = QVector<qint16>(wav, wav + numSamples);
    QVector<EngineEvent> list;
    for (espeak_EVENT *e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        EngineEvent ev;
        ev.textPosition = e->text_position;
        ev.length = e->length;
        ev.sample = e->sample;
        // A continue in here goes on with the loop, so that event never reaches the list.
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
            // The phoneme name lies in a fixed array inside the event and may fill it without a
            // closing NUL, so the length is bounded by the array's size.
            ev.name = QByteArray(e->id.string, int(strnlen(e->id.string, sizeof e->id.string)));
            break;
        default:
            continue;
        }
        list.append(ev);
    }
    return g_output->deliver(std::move(samples), std::move(list)) ? 0 : 1;
}

} // namespace

bool EspeakSynthesizer::initialize()
{
    // Synchronous mode runs the callback inside espeak_Synth, which g_output relies on. The 40 is
    // the buffer length in milliseconds. Without the last flag, missing voice data would end the
    // whole process.
    m_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr,
                                     espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (m_sampleRate <= 0) {
        // espeak-ng reports failure as a negative rate; 0 is what synthesize() and sampleRate()
        // then see.
        m_sampleRate = 0;
        return false;
    }
    espeak_SetSynthCallback(&synthCallback);
    // Loudness is scaled on our side: espeak-ng's own volume falls silent
    // long before 0.
    espeak_SetParameter(espeakVOLUME, 100, 0);
    listVoices();
    return true;
}

void EspeakSynthesizer::listVoices()
{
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
    // Variants are no voices of their own: they modify a base voice, joined to it by a plus sign.
    // With the base "de" and the variant "f2" the name to select is "de+f2". Without a German
    // voice there is no base, and no variants are listed.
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
    // German voices come first, so where two descriptions clash, the later entry gets its name
    // added and the earlier one stays as it is.
    m_voices = german + others;
    // Descriptions are what the voice list shows and matches on: keep them unique.
    for (int i = 0; i < m_voices.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (m_voices[j].description == m_voices[i].description) {
                m_voices[i].description += QStringLiteral(" [%1]").arg(m_voices[i].name);
                break;
            }
}

void EspeakSynthesizer::applySettings(const SynthesisRequest &request)
{
    if (request.voiceName != m_currentVoice) {
        if (espeak_SetVoiceByName(request.voiceName.constData()) == EE_OK)
            m_currentVoice = request.voiceName;
        // Forgets the other settings, so that all three are sent again after a voice change. If
        // the voice was refused, m_currentVoice keeps its old value and the next request for the
        // new one tries again.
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
}

bool EspeakSynthesizer::synthesize(const SynthesisRequest &request, SynthesisOutput &output)
{
    if (m_sampleRate <= 0)
        return false;
    applySettings(request);
    g_output = &output;
    const unsigned int flags = espeakCHARS_UTF8 | (request.ssml ? espeakSSML : 0) | (request.endPause ? espeakENDPAUSE : 0);
    // The end position argument reads past the text in this espeak-ng
    // version: the request always holds exactly the piece to speak.
    const espeak_ERROR rc = espeak_Synth(request.text.constData(), size_t(request.text.size()) + 1, 0,
                                         POS_CHARACTER, 0, flags, nullptr, nullptr);
    g_output = nullptr;
    return rc == EE_OK;
}
