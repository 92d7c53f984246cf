/*
 * Turns the caller's UTF-16 text and markup into one piece's UTF-8, noting for each code point the
 * offset it came from. Text is cleaned and, with ssml, escaped, while markup passes unescaped;
 * both end in appendCodePoint, which extends bytes and map together. Calls only append, so they
 * must come in reading order until take closes the map and hands the piece over.
 */
#include "SpeechPieceBuilder.h"

#include "SentenceRules.h"

void SpeechPieceBuilder::appendText(QStringView text, qint32 originalOffset, QStringView context)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        const qint32 at = originalOffset + qint32(i);
        char32_t cp = u;
        // A pair is one code point with one map entry, at its high half: for a pair at offset 5,
        // at stays 5 and the next character maps to 7.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            cp = ' ';   // espeak-ng miscounts positions after U+FFFD
        } else if (u == '\n') {
            cp = '\n';
        } else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFE || u == 0xFFFF) {
            cp = ' ';
        } else if (!context.isEmpty() && (u == ' ' || QChar::isUpper(u))) {
            cp = SentenceRules::forSynthesizer(context, at);
        }
        // Unescaped, these would be read as markup. An & becomes the five code points of its
        // entity, all at the same offset.
        if (m_piece.ssml && (cp == '<' || cp == '>' || cp == '&' || cp == '"' || cp == '\'')) {
            const char *entity = cp == '<' ? "&lt;" : cp == '>' ? "&gt;" : cp == '&' ? "&amp;" : cp == '"' ? "&quot;" : "&apos;";
            appendMarkup(entity, at);
            continue;
        }
        appendCodePoint(cp, at);
    }
}

void SpeechPieceBuilder::appendMarkup(const char *markup, qint32 originalOffset)
{
    for (const char *p = markup; *p; ++p)
        appendCodePoint(char32_t(uchar(*p)), originalOffset);
}

void SpeechPieceBuilder::appendMarkup(QStringView markup, qint32 originalOffset)
{
    for (qsizetype i = 0; i < markup.size(); ++i) {
        char32_t cp = markup[i].unicode();
        if (markup[i].isHighSurrogate() && i + 1 < markup.size() && markup[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(markup[i], markup[i + 1]);
            ++i;
        } else if (markup[i].isSurrogate()) {
            cp = 0xFFFD;
        }
        appendCodePoint(cp, originalOffset);
    }
}

void SpeechPieceBuilder::appendCodePoint(char32_t cp, qint32 originalOffset)
{
    QByteArray &out = m_piece.utf8;
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
    // One entry per code point, not per byte: U+00E9 adds the bytes C3 A9 but a single offset.
    m_piece.offsets.append(originalOffset);
}

SpeechPiece SpeechPieceBuilder::take(qint32 endOffset)
{
    // The closing entry gives the last word its end: "abc" at 10, taken with 13, maps to 10, 11,
    // 12, 13.
    m_piece.offsets.append(endOffset);
    SpeechPiece out = std::move(m_piece);
    m_piece = SpeechPiece();
    // Only ssml carries over to the next piece; everything else returns to its default.
    m_piece.ssml = out.ssml;
    return out;
}
