/*
 * Serves a Speak text through one inner source at a time. A plain source covers the text up to the
 * first "<" or "&"; when it runs out, advance() replaces it once with a markup or plain source for
 * the rest. next() swaps right after taking a piece, so atEnd() already answers for the new
 * source.
 */
#include "SpeechTextSource.h"

#include "MarkupSource.h"
#include "MarkupTokenizer.h"
#include "PlainTextSource.h"
#include "SentenceRules.h"
#include "SpeechTypes.h"

namespace {
qint32 firstMarkup(const QString &text)
{
    for (qint32 i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('<') || text.at(i) == QLatin1Char('&'))
            return i;
    return -1;
}
} // namespace

SpeechTextSource::SpeechTextSource(const QString &text, qint32 flags, const QString &voice, int baseRate, VoiceMatcher matcher,
                                   qint32 resumeAt)
    : m_text(text), m_voice(voice), m_baseRate(baseRate), m_matcher(std::move(matcher))
{
    m_prefix = wantsMarkup(text, flags);
    // The default resumeAt of -1 becomes 0, and a position past the end becomes the text's length.
    const qint32 from = qBound<qint32>(0, resumeAt, m_text.size());
    const qint32 markup = from > 0 && m_prefix ? firstMarkup(m_text) : -1;
    // With SVSFIsXML and "Hi <b>x</b>" the markup begins at 3: resuming at 2 still starts in the
    // plain prefix, resuming at 5 seeks inside the markup source.
    if (markup < 0 || from < markup) {
        m_inner = std::make_unique<PlainTextSource>(m_text, from, m_text.size(), m_prefix);
        advance();
        return;
    }
    // Past the start of the markup: its elements up to there still apply.
    m_prefix = false;
    if (MarkupTokenizer::isWellFormed(m_text, markup)) {
        auto source = std::make_unique<MarkupSource>(m_text, markup, m_voice, m_baseRate, m_matcher);
        source->seek(from);
        m_inner = std::move(source);
    } else {
        m_inner = std::make_unique<PlainTextSource>(m_text, from, m_text.size(), false);
    }
}

QString SpeechTextSource::sentenceText(const QString &text, qint32 flags)
{
    if (!wantsMarkup(text, flags))
        return text;
    const qint32 markup = firstMarkup(text);
    if (markup < 0 || !MarkupTokenizer::isWellFormed(text, markup))
        return text;
    return SentenceRules::spokenText(text, markup);
}

bool SpeechTextSource::wantsMarkup(const QString &text, qint32 flags)
{
    // With both flags set, SVSFIsNotXML wins.
    if (flags & SVSFIsNotXML)
        return false;
    if (flags & SVSFIsXML)
        return true;
    for (const QChar c : text) {
        if (!c.isSpace())
            return c == QLatin1Char('<');
    }
    return false;
}

void SpeechTextSource::advance()
{
    // While m_prefix is set, m_inner is the constructor's PlainTextSource, which the cast below
    // relies on; clearing the flag first keeps the swap from happening twice.
    if (!m_prefix || !m_inner->atEnd())
        return;
    m_prefix = false;
    const qint32 at = static_cast<PlainTextSource *>(m_inner.get())->markupAt();
    if (at < 0)
        return;
    if (MarkupTokenizer::isWellFormed(m_text, at))
        m_inner = std::make_unique<MarkupSource>(m_text, at, m_voice, m_baseRate, m_matcher);
    else
        m_inner = std::make_unique<PlainTextSource>(m_text, at, m_text.size(), false);
}

bool SpeechTextSource::atEnd() const
{
    return m_inner->atEnd();
}

SpeechPiece SpeechTextSource::next()
{
    SpeechPiece piece = m_inner->next();
    advance();
    return piece;
}
