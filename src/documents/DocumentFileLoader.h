#pragma once

#include <QString>
#include <optional>

class RichTextBox;

// The text-view side of opening a document file: which kind a path names,
// and reading a plain text file into a text box.
//
// Plain text is read in chunks and decoded by what the bytes are: a
// byte-order mark (UTF-8, UTF-16, UTF-32) decides first; without one the
// file is taken as UTF-8 when it is valid UTF-8 throughout, otherwise as
// Windows-1252 (Latin-1 with the printable characters of 0x80..0x9F), so
// old Windows text files keep their umlauts and no byte is lost.
class DocumentFileLoader
{
public:
    enum class Kind { RichText, WordDocument, PlainText };
    enum class Encoding { Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Utf8, Windows1252 };

    struct PlainText
    {
        QString text;           // line breaks as "\n"
        Encoding encoding = Encoding::Utf8;
    };

    // Decided by the path's last three characters regardless of case:
    // "RTF" rich text, "DOC" a word-processor document, anything else plain.
    static Kind kindOf(const QString &path);

    // The decoded content of a text file; empty when it cannot be read.
    static std::optional<PlainText> readPlainText(const QString &path);

    // Replaces the box's text with the file's; false (box untouched) when
    // the file cannot be read.
    static bool loadPlainText(const QString &path, RichTextBox *box);

    // Decodes bytes as Windows-1252.
    static QString fromWindows1252(const QByteArray &bytes);
};
