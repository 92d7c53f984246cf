/*
 * Turns a file's bytes into text with "\n" breaks and back again. decode() picks the encoding,
 * notes it with the line-break style in a Form, and passes the text through normalised(). encode()
 * takes such a Form, puts the breaks back first and then converts, so each encoding's branch works
 * on the final characters.
 */
#include "PlainTextFile.h"

#include "RtfCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
QString normalised(QString text)
{
    if (!text.contains(u'\r'))
        return text;
    // Pairs go first: were each "\r" replaced first, "a\r\nb" would become "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}
}

QString PlainTextFile::decode(const QByteArray &bytes, Form *form)
{
    Form found;
    // One pair is enough: a file with mixed breaks is written back with "\r\n" throughout.
    found.crlf = bytes.contains("\r\n");
    QString text;
    if (bytes.startsWith("\xef\xbb\xbf")) {
        found.encoding = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.sliced(3));
    } else if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        const bool little = bytes.startsWith("\xff\xfe");
        found.encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        // The mark is skipped here; a second one is the text's own.
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::ConvertInitialBom);
        text = decoder.decode(bytes.sliced(2));
        // Looked for again in the text, since in UTF-16 a zero byte parts the two characters: 0D
        // 00 0A 00 in little-endian order.
        found.crlf = text.contains(QLatin1String("\r\n"));
    } else {
        text = QString::fromUtf8(bytes);
        // Valid UTF-8 alone comes back byte for byte; a broken or cut
        // sequence does not.
        if (text.toUtf8() != bytes) {
            found.encoding = Encoding::Windows1252;
            // Each byte gives exactly one UTF-16 unit, so the loop fills the string exactly.
            text.resize(bytes.size());
            char16_t *out = reinterpret_cast<char16_t *>(text.data());
            for (const char c : bytes)
                *out++ = RtfCodePage::windows1252((unsigned char)c);
        }
    }
    if (form)
        *form = found;
    return normalised(text);
}

QByteArray PlainTextFile::encode(const QString &text, const Form &form)
{
    QString out = text;
    if (form.crlf)
        out.replace(u'\n', QLatin1String("\r\n"));
    switch (form.encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder encoder(form.encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom);
        return encoder.encode(out);
    }
    case Encoding::Windows1252: {
        QByteArray bytes(out.size(), Qt::Uninitialized);
        char *to = bytes.data();
        for (const QChar c : out) {
            const int byte = RtfCodePage::toWindows1252(c.unicode());
            // One character without a Windows-1252 byte drops the partly filled array; the whole
            // text goes out as UTF-8 without a mark.
            if (byte < 0)
                return out.toUtf8();   // keep every character
            *to++ = char(byte);
        }
        return bytes;
    }
    case Encoding::Utf8Bom:
        return QByteArray("\xef\xbb\xbf") + out.toUtf8();
    case Encoding::Utf8:
        break;
    }
    return out.toUtf8();
}
