/*
 * Runs one source at a time: a plain one up to the markup, then, once that is used up, a markup or
 * plain one for the rest. The switch is made ahead, so atEnd() can simply ask the current source.
 */
#include "SpeechTextSource.h"

#include "MarkupSource.h"
#include "MarkupTokenizer.h"
#include "PlainTextSource.h"
#include "SpeechTypes.h"

SpeechTextSource::SpeechTextSource(const QString &text, qint32 flags, const QString &voice, int baseRate, VoiceMatcher matcher)
    : m_text(text), m_voice(voice), m_baseRate(baseRate), m_matcher(std::move(matcher))
{
    m_prefix = wantsMarkup(text, flags);
    m_inner = std::make_unique<PlainTextSource>(m_text, 0, m_text.size(), m_prefix);
    advance();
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
    if (!m_prefix || !m_inner->atEnd())
        return;
    m_prefix = false;
    // The cast holds because m_prefix was still set: the inner source is the constructor's
    // PlainTextSource. A negative position leaves it in place, at its end.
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
