#pragma once

#include <QByteArray>
#include <QString>

// Plain text as the text box reads and writes its files. Reading decides by
// the bytes: a byte-order mark first, then UTF-8 when the bytes are valid
// UTF-8 throughout, else Windows-1252, so that no byte is lost. Writing
// keeps the form the text was read in (encoding, mark, "\r\n" or "\n"),
// except that text Windows-1252 cannot hold goes out as UTF-8 rather than
// losing characters.
class PlainTextFile
{
public:
    enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

    struct Form
    {
        Encoding encoding = Encoding::Utf8;
        bool crlf = false;
    };

    // The text with its line breaks as "\n"; form, when given, learns what
    // the bytes were.
    static QString decode(const QByteArray &bytes, Form *form = nullptr);
    // text with "\n" line breaks.
    static QByteArray encode(const QString &text, const Form &form);
};
