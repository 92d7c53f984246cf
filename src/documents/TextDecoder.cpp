/*
 * Decodes a file's bytes strictly and finds the encoding they are valid in. A decoder takes the
 * pieces in file order, without the byte-order mark, and then one call of finish; a unit or
 * surrogate pair cut by a piece's end is carried over in members. The first error sticks, and
 * later decode calls return empty text. readingOf runs this over a whole file for each candidate
 * in turn and takes the first one that passes.
 */
#include "TextDecoder.h"

#include <QtEndian>

namespace {

// Utf8Bom and Windows1252 both fall to Utf8. For Windows1252 the converter goes unused, since
// decode and finish return before they reach it.
QStringConverter::Encoding converterOf(TextDecoder::Encoding encoding)
{
    switch (encoding) {
    case TextDecoder::Encoding::Utf16LE: return QStringConverter::Utf16LE;
    case TextDecoder::Encoding::Utf16BE: return QStringConverter::Utf16BE;
    case TextDecoder::Encoding::Utf32LE: return QStringConverter::Utf32LE;
    case TextDecoder::Encoding::Utf32BE: return QStringConverter::Utf32BE;
    default: return QStringConverter::Utf8;
    }
}

bool isUtf32(TextDecoder::Encoding encoding)
{
    return encoding == TextDecoder::Encoding::Utf32LE || encoding == TextDecoder::Encoding::Utf32BE;
}

} // namespace

// ConvertInitialBom keeps a leading U+FEFF as a character, so the caller must cut markSize() bytes
// off first or the mark would turn up in the text.
TextDecoder::TextDecoder(Encoding encoding)
    : m_encoding(encoding)
    , m_decoder(converterOf(encoding), QStringConverter::Flag::ConvertInitialBom)
{
}

QString TextDecoder::decode(QByteArrayView bytes)
{
    if (m_error)
        return {};
    if (m_encoding == Encoding::Windows1252)
        return TextFileFormat::fromWindows1252(bytes);
    // Checks the raw units before the decoder sees them. Of a 6-byte piece, 4 bytes are checked
    // and 2 wait in m_pendingUnit; the next piece gives its first 2 to complete that unit, and the
    // loop goes on from i = 2.
    if (isUtf32(m_encoding)) {
        const bool little = m_encoding == Encoding::Utf32LE;
        const auto valid = [little](const char *unit) {
            const quint32 value = little ? qFromLittleEndian<quint32>(unit) : qFromBigEndian<quint32>(unit);
            return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        };
        qsizetype i = 0;
        if (!m_pendingUnit.isEmpty()) {
            while (m_pendingUnit.size() < 4 && i < bytes.size())
                m_pendingUnit.append(bytes[i++]);
            if (m_pendingUnit.size() == 4) {
                m_error = !valid(m_pendingUnit.constData());
                m_pendingUnit.clear();
            }
        }
        for (; !m_error && i + 4 <= bytes.size(); i += 4)
            m_error = !valid(bytes.data() + i);
        if (m_error)
            return {};
        if (i < bytes.size())
            m_pendingUnit.append(bytes.data() + i, bytes.size() - i);
    }
    // The decoder gets the whole piece, also the bytes kept in m_pendingUnit, because it remembers
    // a cut unit by itself.
    QString text = m_decoder.decode(bytes);
    m_error = m_decoder.hasError();
    if (!m_error && (m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE)) {
        // Qt passes a lone surrogate through; such bytes are no UTF-16.
        for (const QChar c : std::as_const(text)) {
            // A low surrogate must come right after a high one and nowhere else. D83D DE00 passes;
            // D83D 0041 fails at the second unit, where a low one was due.
            if (m_pendingHighSurrogate != c.isLowSurrogate()) {
                m_error = true;
                break;
            }
            m_pendingHighSurrogate = c.isHighSurrogate();
        }
    }
    return text;
}

// Call it last: in UTF-16 and UTF-32 the extra byte stays in m_decoder and would shift whatever is
// decoded next. In UTF-8, E2 82 at the end fails here, as a line feed cannot complete it.
bool TextDecoder::finish()
{
    if (m_error || m_encoding == Encoding::Windows1252)
        return !m_error;
    if (!m_pendingUnit.isEmpty() || m_pendingHighSurrogate) {
        m_error = true;
        return false;
    }
    // The decoder keeps an incomplete sequence at the end pending; one
    // more byte that cannot continue it turns it into an error.
    const QString flushed = m_decoder.decode(QByteArrayView("\n", 1));
    Q_UNUSED(flushed)
    m_error = m_decoder.hasError();
    return !m_error;
}

QList<TextDecoder::Encoding> TextDecoder::candidates(QByteArrayView head)
{
    // The length is given because a view of a bare literal ends at its first zero byte. This test
    // must precede the one for FF FE, which matches the same files.
    if (head.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return {Encoding::Utf32LE, Encoding::Utf16LE, Encoding::Windows1252};
    if (head.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return {Encoding::Utf32BE, Encoding::Windows1252};
    if (head.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8Bom, Encoding::Windows1252};
    if (head.startsWith("\xFF\xFE"))
        return {Encoding::Utf16LE, Encoding::Windows1252};
    if (head.startsWith("\xFE\xFF"))
        return {Encoding::Utf16BE, Encoding::Windows1252};
    return {Encoding::Utf8, Encoding::Windows1252};
}

qsizetype TextDecoder::markSize(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom: return 3;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: return 2;
    case Encoding::Utf32LE:
    case Encoding::Utf32BE: return 4;
    case Encoding::Utf8:
    case Encoding::Windows1252: break;
    }
    return 0;
}

qsizetype TextDecoder::unitSize(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: return 2;
    case Encoding::Utf32LE:
    case Encoding::Utf32BE: return 4;
    default: return 1;
    }
}

TextDecoder::Encoding TextDecoder::readingOf(QByteArrayView bytes)
{
    for (const Encoding encoding : candidates(bytes.first(std::min<qsizetype>(bytes.size(), 4)))) {
        // A candidate with a mark is listed only when head begins with that mark, so the slice
        // stays in range.
        const QByteArrayView body = bytes.sliced(markSize(encoding));
        // FF FE 41 leaves a body of one byte, no whole UTF-16 unit, and so falls through to
        // Windows-1252.
        if (body.size() % unitSize(encoding) != 0)
            continue;
        if (encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom) {
            if (body.isValidUtf8())
                return encoding;
            continue;
        }
        TextDecoder decoder(encoding);
        const QString text = decoder.decode(body);
        Q_UNUSED(text)
        if (decoder.finish())
            return encoding;
    }
    return Encoding::Windows1252;
}
