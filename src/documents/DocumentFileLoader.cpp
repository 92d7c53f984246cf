#include "DocumentFileLoader.h"

#include "RichTextBox.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 ChunkSize = 256 * 1024;

// Windows-1252's characters for 0x80..0x9F; the five unassigned bytes keep
// their Latin-1 meaning so that every byte still maps to a character.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct Bom
{
    QByteArray bytes;
    DocumentFileLoader::Encoding encoding;
    QStringConverter::Encoding converter;
};

// UTF-32 first: its little-endian mark starts like UTF-16's.
const Bom Boms[] = {
    {QByteArray("\xFF\xFE\x00\x00", 4), DocumentFileLoader::Encoding::Utf32LE, QStringConverter::Utf32LE},
    {QByteArray("\x00\x00\xFE\xFF", 4), DocumentFileLoader::Encoding::Utf32BE, QStringConverter::Utf32BE},
    {QByteArray("\xEF\xBB\xBF", 3), DocumentFileLoader::Encoding::Utf8Bom, QStringConverter::Utf8},
    {QByteArray("\xFF\xFE", 2), DocumentFileLoader::Encoding::Utf16LE, QStringConverter::Utf16LE},
    {QByteArray("\xFE\xFF", 2), DocumentFileLoader::Encoding::Utf16BE, QStringConverter::Utf16BE},
};

// The kind of line break most of the text's breaks are.
DocumentFileLoader::LineEnding lineEndingOf(const QString &text)
{
    qsizetype crlf = 0, cr = 0, lf = 0;
    const qsizetype size = text.size();
    const QChar *c = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (c[i] == QLatin1Char('\r')) {
            if (i + 1 < size && c[i + 1] == QLatin1Char('\n')) {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (c[i] == QLatin1Char('\n')) {
            ++lf;
        }
    }
    if (crlf > 0 && crlf >= lf && crlf >= cr)
        return DocumentFileLoader::LineEnding::CRLF;
    if (cr > lf)
        return DocumentFileLoader::LineEnding::CR;
    return DocumentFileLoader::LineEnding::LF;
}

// "\r\n" and a lone "\r" become "\n", as the text box counts line breaks.
QString normaliseLineBreaks(QString text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

DocumentFileLoader::PlainText plainText(const QString &decoded, DocumentFileLoader::Encoding encoding)
{
    const DocumentFileLoader::LineEnding ending =
        decoded.contains(QLatin1Char('\r')) ? lineEndingOf(decoded) : DocumentFileLoader::LineEnding::LF;
    return DocumentFileLoader::PlainText{normaliseLineBreaks(decoded), encoding, ending};
}

// Reads the rest of the file chunk by chunk, each one appended to the text
// by decode; empty when a read fails or decode refuses a chunk.
template <typename Decode>
std::optional<QString> readChunks(QFile &file, Decode decode)
{
    QString text;
    const qint64 size = file.size();
    if (size > 0)
        text.reserve(int(std::min<qint64>(size, std::numeric_limits<int>::max() / 2)));
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), ChunkSize);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return text;
        if (!decode(QByteArray::fromRawData(chunk.constData(), int(got)), text))
            return std::nullopt;
    }
}

// Decodes the rest of the file with decoder; empty when a read fails or,
// with strict set, when the bytes are not valid.
std::optional<QString> decodeRest(QFile &file, QStringDecoder &decoder, bool strict)
{
    auto text = readChunks(file, [&](const QByteArray &bytes, QString &out) {
        out += decoder.decode(bytes);
        return !(strict && decoder.hasError());
    });
    if (text && strict) {
        // The decoder keeps an incomplete sequence at the end pending; one
        // more byte that cannot continue it turns it into an error.
        const QString flushed = decoder.decode(QByteArrayView("\n", 1));
        Q_UNUSED(flushed)
        if (decoder.hasError())
            return std::nullopt;
    }
    return text;
}

std::optional<QString> decodeWindows1252(QFile &file)
{
    return readChunks(file, [](const QByteArray &bytes, QString &out) {
        out += DocumentFileLoader::fromWindows1252(bytes);
        return true;
    });
}

} // namespace

DocumentFileLoader::Kind DocumentFileLoader::kindOf(const QString &path)
{
    const QString ending = path.right(3);
    if (ending.compare(QLatin1String("RTF"), Qt::CaseInsensitive) == 0)
        return Kind::RichText;
    if (ending.compare(QLatin1String("DOC"), Qt::CaseInsensitive) == 0)
        return Kind::WordDocument;
    return Kind::PlainText;
}

QString DocumentFileLoader::fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

std::optional<DocumentFileLoader::PlainText> DocumentFileLoader::readPlainText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;

    const QByteArray head = file.peek(4);
    for (const Bom &bom : Boms) {
        if (!head.startsWith(bom.bytes))
            continue;
        if (!file.seek(bom.bytes.size()))
            return std::nullopt;
        QStringDecoder decoder(bom.converter);
        const auto text = decodeRest(file, decoder, false);
        if (!text)
            return std::nullopt;
        return plainText(*text, bom.encoding);
    }

    QStringDecoder utf8(QStringConverter::Utf8);
    if (const auto text = decodeRest(file, utf8, true))
        return plainText(*text, Encoding::Utf8);

    // Not UTF-8 (or a read failed, which the second pass meets again).
    if (!file.seek(0))
        return std::nullopt;
    const auto text = decodeWindows1252(file);
    if (!text)
        return std::nullopt;
    return plainText(*text, Encoding::Windows1252);
}

bool DocumentFileLoader::loadPlainText(const QString &path, RichTextBox *box, TextFileFormat *format)
{
    if (!box)
        return false;
    const auto content = readPlainText(path);
    if (!content)
        return false;
    box->setText(content->text);
    if (format)
        *format = content->format();
    return true;
}
