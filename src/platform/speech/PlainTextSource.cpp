/*
 * Cuts a span of plain text into pieces for speech, one for each call of next(). pieceEnd() finds
 * the cut from m_pos on; next() builds the piece, measures it without its trailing blanks and
 * moves m_pos to the cut, so the pieces follow one another without gaps. If markup is to stop the
 * source, m_markupAt records where, and atEnd() turns true once m_pos gets there.
 */
#include "PlainTextSource.h"

#include "SentenceRules.h"
#include "SpeechPieceBuilder.h"

PlainTextSource::PlainTextSource(QString text, qint32 begin, qint32 end, bool stopAtMarkup)
    : m_text(std::move(text)), m_pos(begin), m_end(qMin<qint32>(end, m_text.size())), m_stopAtMarkup(stopAtMarkup)
{
    // A span that opens with markup is at its end from the start, before pieceEnd() has looked at
    // it.
    if (m_stopAtMarkup && m_pos < m_end && (m_text.at(m_pos) == QLatin1Char('<') || m_text.at(m_pos) == QLatin1Char('&')))
        m_markupAt = m_pos;
}

qint32 PlainTextSource::pieceEnd() const
{
    const QChar *s = m_text.constData();
    const qint32 limit = qMin(m_end, m_pos + MaxPiece);
    qint32 lastBlank = -1;
    for (qint32 i = m_pos; i < limit; ++i) {
        const char16_t c = s[i].unicode();
        if (m_stopAtMarkup && (c == '<' || c == '&')) {
            m_markupAt = i;
            return i;
        }
        const bool blankAfter = i + 1 >= m_end || s[i + 1].isSpace();
        if (c == '\n' && i + 1 - m_pos >= 1) {
            // Further line ends are taken along here, which is how next() can count two of them
            // for a paragraph.
            qint32 e = i + 1;
            while (e < m_end && s[e].isSpace())
                ++e;
            return e;
        }
        // With m_pos at 0, a mark before index 59 makes no cut, so short sentences share a piece.
        if ((c == '.' || c == '!' || c == '?' || c == ';' || c == ':') && blankAfter && i + 1 - m_pos >= MinPiece
            && (c != '.' || SentenceRules::endsAt(m_text, i))) {
            qint32 e = i + 1;
            while (e < m_end && s[e].isSpace() && s[e] != QLatin1Char('\n'))
                ++e;
            return e;
        }
        if (s[i].isSpace())
            lastBlank = i + 1;
    }
    if (limit >= m_end)
        return m_end;
    // No sentence end within 400 characters: cut after the last blank, or at the limit if there is
    // none.
    qint32 e = lastBlank > m_pos ? lastBlank : limit;
    if (e < m_end && e > m_pos + 1 && s[e - 1].isHighSurrogate())
        --e;   // never split a surrogate pair
    return e;
}

SpeechPiece PlainTextSource::next()
{
    const qint32 e = pieceEnd();
    SpeechPieceBuilder builder(false);
    builder.appendText(QStringView(m_text).mid(m_pos, e - m_pos), m_pos, m_text);
    SpeechPiece piece = builder.take(e);
    piece.start = m_pos;
    qint32 trimmed = e;
    while (trimmed > m_pos && m_text.at(trimmed - 1).isSpace())
        --trimmed;
    piece.length = trimmed - m_pos;
    // Cut at a sentence's or a paragraph's end (not inside a long run).
    const QChar last = trimmed > m_pos ? m_text.at(trimmed - 1) : QChar();
    // A blank line after it ends a paragraph.
    piece.paragraphEnd = QStringView(m_text).mid(trimmed, e - trimmed).count(QLatin1Char('\n')) >= 2;
    piece.endPause = e >= m_end || piece.paragraphEnd || last == QLatin1Char('.') || last == QLatin1Char('!')
                     || last == QLatin1Char('?');
    m_pos = e;
    return piece;
}
