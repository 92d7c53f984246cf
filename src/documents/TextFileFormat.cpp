/*
 * Converts text between its form in memory and its bytes on disk. encode() first rewrites the line
 * breaks and then converts the characters, with Windows-1252 handled by a table here and the
 * Unicode encodings by Qt. LineBreakCount is fed a text in order, piece by piece, and then names
 * the prevailing break.
 */
#include "TextFileFormat.h"

#include <QStringEncoder>

namespace {

// Windows-1252's characters for 0x80..0x9F; the five unassigned bytes keep
// their Latin-1 meaning so that every byte still maps to a character.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Qt puts these two characters at frame edges in a document's raw text; treating them as breaks
// keeps them out of the file.
constexpr char16_t BeginningOfFrame = 0xFDD0;
constexpr char16_t EndOfFrame = 0xFDD1;

bool isBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == BeginningOfFrame || c == EndOfFrame;
}

// The text with every line break written as lineBreak.
QString withBreaks(const QString &text, QStringView lineBreak)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isBreak(c))
            continue;
        out += QStringView(text).mid(runStart, i - runStart);
        out += lineBreak;
        // A "\r\n" pair is one break: in "a\r\nb" the break is written at index 1, index 2 is
        // skipped and the next run starts at 3.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        runStart = i + 1;
    }
    if (runStart == 0)
        return text; // no break at all
    out += QStringView(text).mid(runStart);
    return out;
}

} // namespace

void TextFileFormat::LineBreakCount::add(QStringView text)
{
    if (text.isEmpty())
        return;
    qsizetype i = 0;
    // A "\r" that ended the last piece is settled by this piece's first character: "a\r" then
    // "\nb" counts one "\r\n", not two breaks.
    if (m_pendingCr) {
        m_pendingCr = false;
        if (text.front() == QLatin1Char('\n')) {
            ++m_crlf;
            i = 1;
        } else {
            ++m_cr;
        }
    }
    const QChar *c = text.data();
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        if (c[i] == QLatin1Char('\r')) {
            if (i + 1 == n)
                m_pendingCr = true;
            else if (c[i + 1] == QLatin1Char('\n')) {
                ++m_crlf;
                ++i;
            } else {
                ++m_cr;
            }
        } else if (c[i] == QLatin1Char('\n')) {
            ++m_lf;
        }
    }
}

TextFileFormat::LineEnding TextFileFormat::LineBreakCount::ending() const
{
    // A "\r" still waiting counts as a bare one, without changing the state. Two "\r\n", two "\n"
    // and one "\r" give CRLF; one "\r" and one "\n" give LF.
    const qsizetype cr = m_cr + (m_pendingCr ? 1 : 0);
    if (m_crlf > 0 && m_crlf >= m_lf && m_crlf >= cr)
        return LineEnding::CRLF;
    if (cr > m_lf)
        return LineEnding::CR;
    return LineEnding::LF;
}

TextFileFormat::LineEnding TextFileFormat::lineEndingOf(QStringView text)
{
    LineBreakCount count;
    count.add(text);
    return count.ending();
}

QString TextFileFormat::fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

std::optional<QByteArray> TextFileFormat::toWindows1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // U+0080 to U+009F are left to the table, since their bytes mostly mean other characters:
        // U+20AC sits at index 0 and becomes 0x80, while U+0080 has no byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            *out++ = char(c);
            continue;
        }
        int byte = -1;
        for (int i = 0; i < 32; ++i)
            if (Cp1252High[i] == c) {
                byte = 0x80 + i;
                break;
            }
        if (byte < 0)
            return std::nullopt;
        *out++ = char(byte);
    }
    return bytes;
}

std::optional<QByteArray> TextFileFormat::encode(const QString &text) const
{
    const QStringView lineBreak = lineEnding == LineEnding::CRLF ? QStringView(u"\r\n")
                                  : lineEnding == LineEnding::CR ? QStringView(u"\r")
                                                                 : QStringView(u"\n");
    const QString body = withBreaks(text, lineBreak);

    QStringConverter::Encoding converter = QStringConverter::Utf8;
    QByteArray bom;
    switch (encoding) {
    case Encoding::Windows1252:
        return toWindows1252(body);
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
        // The length is given because the mark contains zero bytes, at which a plain C string
        // would end.
        bom = QByteArray("\xFF\xFE\x00\x00", 4);
        break;
    case Encoding::Utf32BE:
        converter = QStringConverter::Utf32BE;
        bom = QByteArray("\x00\x00\xFE\xFF", 4);
        break;
    }
    // Stateless makes an unfinished surrogate pair at the end an error instead of keeping it for a
    // next call.
    QStringEncoder encoder(converter, QStringConverter::Flag::Stateless);
    // encode() returns a lazy proxy; storing it as a QByteArray runs the conversion, which must
    // happen before hasError() is asked.
    QByteArray bytes = encoder.encode(body);
    if (encoder.hasError())
        return std::nullopt;
    return bom + bytes;
}
