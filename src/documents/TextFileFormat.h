#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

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

    static TextFileFormat newDocument() { return {}; }

    // The bytes of text in this format, byte-order mark included. Line
    // breaks in the text may be "\r\n", "\n", "\r" or the paragraph
    // separator; each becomes this format's break. No value when the
    // encoding cannot represent a character of the text.
    std::optional<QByteArray> encode(const QString &text) const;

    // Counts the kinds of line break of a text that may come in pieces;
    // the kind most breaks are wins ("\r\n" on a tie, line feeds for a
    // text without any).
    class LineBreakCount
    {
    public:
        void add(QStringView text);
        LineEnding ending() const;

    private:
        qsizetype m_crlf = 0, m_cr = 0, m_lf = 0;
        bool m_pendingCr = false;
    };
    static LineEnding lineEndingOf(QStringView text);

    // Encodes as Windows-1252; no value when a character has no byte there.
    static std::optional<QByteArray> toWindows1252(QStringView text);
    // Decodes bytes as Windows-1252: every byte gives one character (the
    // five unassigned ones their Latin-1 control), and toWindows1252 gives
    // the same bytes back.
    static QString fromWindows1252(QByteArrayView bytes);

    bool operator==(const TextFileFormat &other) const
    {
        return encoding == other.encoding && lineEnding == other.lineEnding;
    }
    bool operator!=(const TextFileFormat &other) const { return !(*this == other); }
};
