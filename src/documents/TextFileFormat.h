#pragma once

// How a plain text document is kept on disk: what the loader learned of its
// file, so that saving writes it back the same way. A document that has no
// file yet is written as UTF-8 with the platform's line feeds.
struct TextFileFormat
{
    enum class Encoding { Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Utf8, Windows1252 };
    // The file's line breaks; the text itself always holds "\n".
    enum class LineEnding { LF, CRLF, CR };

    Encoding encoding = Encoding::Utf8;
    LineEnding lineEnding = LineEnding::LF;

    bool operator==(const TextFileFormat &other) const
    {
        return encoding == other.encoding && lineEnding == other.lineEnding;
    }
    bool operator!=(const TextFileFormat &other) const { return !(*this == other); }
};
