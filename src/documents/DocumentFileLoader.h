#pragma once

#include "TextFileFormat.h"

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
// old Windows text files keep their umlauts and no byte is lost. The line
// breaks become "\n"; the file's own kind is kept in the format (the one
// most of its breaks have; "\r\n" on a tie, line feeds for a file with
// none), so that saving can write them back.
class DocumentFileLoader
{
public:
    enum class Kind { RichText, WordDocument, PlainText };
    using Encoding = TextFileFormat::Encoding;
    using LineEnding = TextFileFormat::LineEnding;

    struct PlainText
    {
        QString text;           // line breaks as "\n"
        Encoding encoding = Encoding::Utf8;
        LineEnding lineEnding = LineEnding::LF;

        TextFileFormat format() const { return {encoding, lineEnding}; }
    };

    // Decided by the path's last three characters regardless of case:
    // "RTF" rich text, "DOC" a word-processor document, anything else plain.
    static Kind kindOf(const QString &path);

    // The decoded content of a text file; empty when it cannot be read.
    static std::optional<PlainText> readPlainText(const QString &path);

    // Replaces the box's text with the file's; false (box untouched) when
    // the file cannot be read. format, when given, receives the file's.
    static bool loadPlainText(const QString &path, RichTextBox *box, TextFileFormat *format = nullptr);

    // Decodes bytes as Windows-1252.
    static QString fromWindows1252(const QByteArray &bytes);
};
