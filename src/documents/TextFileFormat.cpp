/*
 * Turns the line breaks of a loaded text into "\n" and, on saving, turns text back into the bytes
 * of its file. While loading, LineBreakReader takes the decoded pieces in order through add, and
 * finish then stores what it counted in the format. encode puts the breaks back, encodes, adds the
 * mark and lets TextDecoder confirm that the bytes would be read in the same encoding. The two
 * directions meet by position: entry n of lineBreaks belongs to break n of the text, so an edit
 * that shifts breaks needs a matching list.
 */
#include "TextFileFormat.h"

#include "TextDecoder.h"
#include "Windows1252.h"

#include <QStringEncoder>

namespace {

constexpr char16_t BeginningOfFrame = 0xFDD0;
constexpr char16_t EndOfFrame = 0xFDD1;

using LineBreak = TextFileFormat::LineBreak;

// U+2028 is not among these, so withBreaks copies it as an ordinary character and it uses up no
// entry of kinds.
bool isBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == BeginningOfFrame || c == EndOfFrame;
}

// An empty view, for Usual or a value outside the enum, tells withBreaks to write the file's usual
// break.
QStringView breakText(LineBreak kind)
{
    switch (kind) {
    case LineBreak::LF: return u"\n";
    case LineBreak::CRLF: return u"\r\n";
    case LineBreak::CR: return u"\r";
    case LineBreak::LineSeparator: return u"\u2028";
    case LineBreak::ParagraphSeparator: return u"\u2029";
    case LineBreak::FrameStart: return u"\uFDD0";
    case LineBreak::FrameEnd: return u"\uFDD1";
    case LineBreak::Usual: break;
    }
    return {};
}

LineBreak breakOf(TextFileFormat::LineEnding ending)
{
    switch (ending) {
    case TextFileFormat::LineEnding::CRLF: return LineBreak::CRLF;
    case TextFileFormat::LineEnding::CR: return LineBreak::CR;
    case TextFileFormat::LineEnding::LF: break;
    }
    return LineBreak::LF;
}

// The text with every line break written as kinds says for it, else as
// lineBreak.
QString withBreaks(const QString &text, QStringView lineBreak, QByteArrayView kinds)
{
    QString out;
    // The extra 1/32 is room for "\n" growing into "\r\n"; a text with more breaks just makes the
    // string grow.
    out.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isBreak(c))
            continue;
        out += QStringView(text).mid(runStart, i - runStart);
        // With lineBreak "\r\n" and kinds {LF}, "a\nb\nc" becomes "a\nb\r\nc": the first break has
        // its own kind, the second lies past the end of the list.
        const QStringView own = breaks < kinds.size() ? breakText(LineBreak(kinds[breaks])) : QStringView();
        out += own.isEmpty() ? lineBreak : own;
        ++breaks;
        // A "\r\n" in the text is one break, so it must use up one entry only, or all later kinds
        // would shift.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        runStart = i + 1;
    }
    // Each break leaves runStart at 1 or more, so 0 means none was found.
    if (runStart == 0)
        return text; // no break at all
    out += QStringView(text).mid(runStart);
    return out;
}

} // namespace

// m_kinds stays empty while all breaks are alike, else it holds exactly m_breaks entries. After
// LF, LF, a CRLF first fills in {LF, LF} and then appends itself; m_breaks is raised last because
// the filling needs the count before this break. Separators and frame marks count in m_breaks but
// have no tally of their own.
void TextFileFormat::LineBreakReader::note(LineBreak kind)
{
    switch (kind) {
    case LineBreak::LF: ++m_lf; break;
    case LineBreak::CRLF: ++m_crlf; break;
    case LineBreak::CR: ++m_cr; break;
    default: break;
    }
    if (m_breaks == 0)
        m_first = kind;
    else if (m_kinds.isEmpty() && kind != m_first)
        m_kinds = QByteArray(m_breaks, char(m_first));
    if (!m_kinds.isEmpty())
        m_kinds.append(char(kind));
    ++m_breaks;
}

QString TextFileFormat::LineBreakReader::add(QString piece)
{
    // Returns before m_pendingCr is looked at, so an empty piece between "\r" and "\n" does not
    // part them.
    if (piece.isEmpty())
        return piece;
    qsizetype i = 0;
    if (m_pendingCr) {
        m_pendingCr = false;
        if (piece.front() == QLatin1Char('\n')) {
            // The "\r" ending the piece before was half of a "\r\n".
            --m_cr;
            ++m_crlf;
            // The break was already noted as CR and given out as "\n", so only its kind is
            // corrected. "a\rb\r" followed by "\nc" arrives with two breaks, m_first CR and no
            // list, and gets {CR, CRLF}. If it was the only break so far, m_first itself changes
            // and no list is needed.
            if (!m_kinds.isEmpty())
                m_kinds.back() = char(LineBreak::CRLF);
            else if (m_breaks == 1)
                m_first = LineBreak::CRLF;
            else
                m_kinds = QByteArray(m_breaks - 1, char(m_first)) + char(LineBreak::CRLF);
            i = 1;
        }
    }
    const qsizetype skip = i;
    QString out;
    // A dropped leading "\n" already makes the result differ from piece; otherwise a piece whose
    // breaks are all "\n" is returned without building a copy.
    bool changed = skip > 0;
    qsizetype runStart = i;
    const auto flush = [&](qsizetype end) {
        if (!changed) {
            changed = true;
            out.reserve(piece.size());
        }
        out += QStringView(piece).mid(runStart, end - runStart);
        out += QLatin1Char('\n');
    };
    const qsizetype n = piece.size();
    for (; i < n; ++i) {
        const char16_t c = piece.at(i).unicode();
        switch (c) {
        case u'\n':
            note(LineBreak::LF);
            // Skips the runStart update below, so the "\n" stays in the run and is copied along
            // with it.
            continue; // already "\n"
        case u'\r':
            flush(i);
            if (i + 1 < n && piece.at(i + 1) == QLatin1Char('\n')) {
                note(LineBreak::CRLF);
                ++i;
            } else {
                note(LineBreak::CR);
                // Only a "\r" at the very end of the piece can still turn out to be half of a
                // pair.
                m_pendingCr = i + 1 == n;
            }
            break;
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
        case BeginningOfFrame:
        case EndOfFrame:
            flush(i);
            note(c == QChar::LineSeparator        ? LineBreak::LineSeparator
                 : c == QChar::ParagraphSeparator ? LineBreak::ParagraphSeparator
                 : c == BeginningOfFrame          ? LineBreak::FrameStart
                                                  : LineBreak::FrameEnd);
            break;
        default:
            continue;
        }
        runStart = i + 1;
    }
    if (!changed)
        return piece;
    out += QStringView(piece).mid(runStart);
    return out;
}

void TextFileFormat::LineBreakReader::finish(TextFileFormat &format) const
{
    // The separators have no vote here. CR needs more breaks than LF, so a tie of those two gives
    // LF.
    if (m_crlf > 0 && m_crlf >= m_lf && m_crlf >= m_cr)
        format.lineEnding = LineEnding::CRLF;
    else if (m_cr > m_lf)
        format.lineEnding = LineEnding::CR;
    else
        format.lineEnding = LineEnding::LF;
    const LineBreak usual = breakOf(format.lineEnding);
    format.lineBreaks.clear();
    if (!m_kinds.isEmpty()) {
        format.lineBreaks = m_kinds;
        // Only where a break is not the usual one does it need its kind.
        qsizetype last = -1;
        for (qsizetype i = 0; i < format.lineBreaks.size(); ++i) {
            if (LineBreak(format.lineBreaks[i]) == usual)
                format.lineBreaks[i] = char(LineBreak::Usual);
            else
                last = i;
        }
        // {LF, CRLF, LF, LF} with LF as usual becomes {Usual, CRLF, Usual, Usual}; last is 1, so
        // {Usual, CRLF} remains. With no unusual break last stays -1 and the list ends up empty.
        format.lineBreaks.truncate(last + 1);
    } else if (m_breaks > 0 && m_first != usual) {
        // Every break the same, but none of the three (all paragraph separators).
        format.lineBreaks = QByteArray(m_breaks, char(m_first));
    }
}

QString TextFileFormat::fromWindows1252(QByteArrayView bytes)
{
    return Windows1252::decode(bytes);
}

std::optional<QByteArray> TextFileFormat::toWindows1252(QStringView text)
{
    return Windows1252::encode(text);
}

std::optional<QByteArray> TextFileFormat::encode(const QString &text) const
{
    const QStringView lineBreak = lineEnding == LineEnding::CRLF ? QStringView(u"\r\n")
                                  : lineEnding == LineEnding::CR ? QStringView(u"\r")
                                                                 : QStringView(u"\n");
    const QString body = withBreaks(text, lineBreak, lineBreaks);

    QStringConverter::Encoding converter = QStringConverter::Utf8;
    QByteArray bom;
    switch (encoding) {
    case Encoding::Windows1252: {
        auto bytes = toWindows1252(body);
        // "Ã©" gives the bytes C3 A9, which are valid UTF-8 and would come back as "é", so no
        // value is returned.
        if (bytes && !readsBack(*bytes))
            return std::nullopt;
        return bytes;
    }
    case Encoding::Utf8:
        break;
    case Encoding::Utf8Bom:
        bom = QByteArray("\xEF\xBB\xBF");
        break;
    case Encoding::Utf16LE:
        converter = QStringConverter::Utf16LE;
        bom = QByteArray("\xFF\xFE", 2);
        break;
    case Encoding::Utf16BE:
        converter = QStringConverter::Utf16BE;
        bom = QByteArray("\xFE\xFF", 2);
        break;
    case Encoding::Utf32LE:
        converter = QStringConverter::Utf32LE;
        // The length is needed because the mark contains zero bytes, at which a plain literal
        // would end.
        bom = QByteArray("\xFF\xFE\x00\x00", 4);
        break;
    case Encoding::Utf32BE:
        converter = QStringConverter::Utf32BE;
        bom = QByteArray("\x00\x00\xFE\xFF", 4);
        break;
    }
    // The encoder is not asked for a mark, hence bom in front. hasError counts only after encode
    // has run. A lone surrogate that the encoder lets through is still refused by readsBack, whose
    // decoder rejects it.
    QStringEncoder encoder(converter, QStringConverter::Flag::Stateless);
    QByteArray bytes = bom + encoder.encode(body);
    if (encoder.hasError() || !readsBack(bytes))
        return std::nullopt;
    return bytes;
}

bool TextFileFormat::readsBack(QByteArrayView bytes) const
{
    // A Utf8 text that begins with U+FEFF fails here: its first bytes EF BB BF are taken for a
    // mark and read as Utf8Bom, which would lose the character.
    const Encoding read = TextDecoder::readingOf(bytes);
    if (read == encoding)
        return true;
    // Bytes of ASCII alone read as UTF-8, and are the same text there.
    if (encoding == Encoding::Windows1252 && read == Encoding::Utf8) {
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }
    return false;
}
