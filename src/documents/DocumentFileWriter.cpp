#include "DocumentFileWriter.h"

#include "DocumentFileLoader.h"

#include <QHash>
#include <QSaveFile>
#include <QStringEncoder>

namespace {

using Encoding = TextFileFormat::Encoding;

QString withLineEnding(QString text, TextFileFormat::LineEnding ending)
{
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    switch (ending) {
    case TextFileFormat::LineEnding::LF: break;
    case TextFileFormat::LineEnding::CRLF: text.replace(QLatin1Char('\n'), QLatin1String("\r\n")); break;
    case TextFileFormat::LineEnding::CR: text.replace(QLatin1Char('\n'), QLatin1Char('\r')); break;
    }
    return text;
}

QByteArray encodeWith(QStringConverter::Encoding converter, const QString &text, bool withBom)
{
    QStringEncoder encoder(converter, withBom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace

bool DocumentFileWriter::toWindows1252(const QString &text, QByteArray *bytes)
{
    // The reverse of the loader's table for 0x80..0x9F.
    static const QHash<char16_t, char> high = [] {
        QHash<char16_t, char> map;
        QByteArray all(32, Qt::Uninitialized);
        for (int i = 0; i < 32; ++i)
            all[i] = char(0x80 + i);
        const QString decoded = DocumentFileLoader::fromWindows1252(all);
        for (int i = 0; i < 32; ++i)
            map.insert(decoded.at(i).unicode(), char(0x80 + i));
        return map;
    }();
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *o++ = char(u);
            continue;
        }
        const auto it = high.constFind(u);
        if (it == high.cend())
            return false;
        *o++ = it.value();
    }
    *bytes = out;
    return true;
}

QByteArray DocumentFileWriter::encode(const QString &text, TextFileFormat &format)
{
    const QString lines = withLineEnding(text, format.lineEnding);
    switch (format.encoding) {
    case Encoding::Utf8Bom: return encodeWith(QStringConverter::Utf8, lines, true);
    case Encoding::Utf16LE: return encodeWith(QStringConverter::Utf16LE, lines, true);
    case Encoding::Utf16BE: return encodeWith(QStringConverter::Utf16BE, lines, true);
    case Encoding::Utf32LE: return encodeWith(QStringConverter::Utf32LE, lines, true);
    case Encoding::Utf32BE: return encodeWith(QStringConverter::Utf32BE, lines, true);
    case Encoding::Windows1252: {
        QByteArray bytes;
        if (toWindows1252(lines, &bytes))
            return bytes;
        format.encoding = Encoding::Utf8;
        break;
    }
    case Encoding::Utf8: break;
    }
    return lines.toUtf8();
}

bool DocumentFileWriter::writePlainText(const QString &path, const QString &text, TextFileFormat &format,
                                        QString *error)
{
    TextFileFormat written = format;
    const QByteArray bytes = encode(text, written);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    format = written;
    return true;
}
