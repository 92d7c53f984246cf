#pragma once

#include "TextFileFormat.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTextDocument;
class RichTextBox;

// The text-view side of opening a document file: which kind a path names,
// and reading a plain text file.
//
// Plain text is read in chunks and decoded by what the bytes are: a
// byte-order mark (UTF-8, UTF-16, UTF-32) decides first; without one the
// file is taken as UTF-8 when it is valid UTF-8 throughout, otherwise as
// Windows-1252 (Latin-1 with the printable characters of 0x80..0x9F). A
// file whose bytes do not follow its mark is read as Windows-1252 too
// (one marked as UTF-32LE as UTF-16LE first), so no byte is ever replaced
// or dropped: every file, a binary one included, reads as some text, and
// saving that text in the format reported gives the same bytes back. The
// line breaks ("\r\n", "\n", "\r", and Unicode's line and paragraph
// separators) become "\n"; the format keeps the kind most of them are, and
// where the file mixes kinds each break's own (on the document's lines as
// well, see LineBreakMarks), so that saving writes them back.
class DocumentFileLoader
{
public:
    using Encoding = TextFileFormat::Encoding;
    using LineEnding = TextFileFormat::LineEnding;

    struct PlainText
    {
        QString text;           // line breaks as "\n"
        Encoding encoding = Encoding::Utf8;
        LineEnding lineEnding = LineEnding::LF;
        QByteArray lineBreaks;  // as TextFileFormat's
        TextFileFormat format() const { return {encoding, lineEnding, lineBreaks}; }
    };

    // Told done and total bytes now and then; answering false cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    struct Document
    {
        std::unique_ptr<QTextDocument> document; // null when it could not be read
        TextFileFormat format;
        QString error;      // why it could not be read; empty when cancelled
    };


    // The decoded content of a text file; empty when it cannot be read, with
    // the reason in error.
    static std::optional<PlainText> readPlainText(const QString &path, QString *error = nullptr);

    // The file as a plain-text document of its own, built chunk by chunk
    // without a layout, so that it may be built on a worker thread (the
    // document then belongs to that thread; move it before use). Holds
    // little more than the document in memory at any time.
    static Document readDocument(const QString &path, const Progress &progress = {});

    // Replaces the box's text with the file's; false (box untouched) when
    // the file cannot be read, with the reason in error.
    static bool loadPlainText(const QString &path, RichTextBox *box, TextFileFormat *format = nullptr,
                              QString *error = nullptr);

    // Why a path cannot be opened for reading, in the user's words; empty
    // when it can.
    static QString unreadableReason(const QString &path);

    // A path that exists but is neither a regular file nor a folder (a
    // pipe, a socket, a device): never opened as a document, since reading
    // it may wait for ever. The message that says so.
    static bool isSpecialFile(const QString &path);
    static QString notADocument(const QString &path);

    // Decodes bytes as Windows-1252.
    static QString fromWindows1252(const QByteArray &bytes) { return TextFileFormat::fromWindows1252(bytes); }
};
