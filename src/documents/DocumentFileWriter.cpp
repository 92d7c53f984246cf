/*
 * Turns a document's text into bytes in its file's encoding and passes them to an atomic write.
 * writePlainText goes through encode, which tries the given encoding, then UTF-8, then UTF-8 with
 * a mark, and reports the one used through its format argument.
 */
#include "DocumentFileWriter.h"

#include "AtomicFileWriter.h"

bool DocumentFileWriter::toWindows1252(const QString &text, QByteArray *bytes)
{
    auto encoded = TextFileFormat::toWindows1252(text);
    if (!encoded)
        return false;
    *bytes = std::move(*encoded);
    return true;
}

QByteArray DocumentFileWriter::encode(const QString &text, TextFileFormat &format)
{
    if (auto bytes = format.encode(text))
        return *bytes;
    // Only the encoding is replaced; the line-break fields stay as the caller set them.
    format.encoding = TextFileFormat::Encoding::Utf8;
    if (auto bytes = format.encode(text))
        return *bytes;
    // A text that begins with U+FEFF would lose it to a reader without a
    // mark before it.
    format.encoding = TextFileFormat::Encoding::Utf8Bom;
    return format.encode(text).value_or(text.toUtf8());
}

bool DocumentFileWriter::writePlainText(const QString &path, const QString &text, TextFileFormat &format,
                                        QString *error)
{
    // encode may change the format, so it works on a copy: after a failed write the caller's
    // format still describes the file on disk.
    TextFileFormat written = format;
    if (!AtomicFileWriter::write(path, encode(text, written), error))
        return false;
    format = written;
    return true;
}

QString DocumentFileWriter::encodingName(TextFileFormat::Encoding encoding)
{
    switch (encoding) {
    case TextFileFormat::Encoding::Utf8Bom:
        return QStringLiteral("UTF-8 mit BOM");
    case TextFileFormat::Encoding::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case TextFileFormat::Encoding::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case TextFileFormat::Encoding::Utf32LE:
        return QStringLiteral("UTF-32 LE");
    case TextFileFormat::Encoding::Utf32BE:
        return QStringLiteral("UTF-32 BE");
    case TextFileFormat::Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextFileFormat::Encoding::Windows1252:
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enumeration.
        break;
    }
    return QStringLiteral("Windows-1252");
}
