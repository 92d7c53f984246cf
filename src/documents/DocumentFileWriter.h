#pragma once

#include "TextFileFormat.h"

#include <QByteArray>
#include <QString>

// The writing side of plain text documents: the text encoded the way its
// file was read (TextFileFormat), written through a temporary file that
// replaces the old one only once it is whole, so a failed write leaves the
// old file as it was.
class DocumentFileWriter
{
public:
    // The file's bytes for text, whose line breaks may be "\n", "\r\n" or
    // "\r". Text that Windows-1252 cannot hold is encoded as UTF-8
    // instead (with a mark, when the text begins with U+FEFF), and format
    // says so: no character is lost.
    static QByteArray encode(const QString &text, TextFileFormat &format);

    // Writes text to path; false with the reason in error when the file
    // cannot be written. format as for encode().
    static bool writePlainText(const QString &path, const QString &text, TextFileFormat &format,
                               QString *error = nullptr);

    // The encoding's name as the user knows it ("Windows-1252").
    static QString encodingName(TextFileFormat::Encoding encoding);

    // Encodes as Windows-1252; false when a character has no byte there.
    static bool toWindows1252(const QString &text, QByteArray *bytes);
};
