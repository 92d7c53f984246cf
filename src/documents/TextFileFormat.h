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
    // One line break of a file that mixes kinds: Usual is lineEnding; the
    // separators are Unicode's (and Qt's frame marks), which the text box
    // takes for line breaks as well.
    enum class LineBreak : char {
        Usual, LF, CRLF, CR, LineSeparator, ParagraphSeparator, FrameStart, FrameEnd
    };

    Encoding encoding = Encoding::Utf8;
    LineEnding lineEnding = LineEnding::LF;
    // Where the file mixes kinds of line break: the kind of each break of
    // the text in turn (a LineBreak each); breaks past its end are
    // lineEnding. Empty when every break is lineEnding.
    QByteArray lineBreaks = {};

    static TextFileFormat newDocument() { return {}; }

    // The bytes of text in this format, byte-order mark included. Line
    // breaks in the text may be "\r\n", "\n", "\r" or the paragraph
    // separator; each becomes the one lineBreaks names for it, else this
    // format's break. No value when the encoding cannot represent a
    // character of the text, or when the loader would take the bytes for
    // another text (a Windows-1252 text beginning with "þÿ" whose bytes are
    // valid UTF-16, say).
    std::optional<QByteArray> encode(const QString &text) const;

    // Reads the line breaks of a text that comes in pieces: each becomes
    // "\n" and its kind is noted; the kind most breaks are is the file's
    // lineEnding ("\r\n" on a tie, line feeds for a text without any).
    class LineBreakReader
    {
    public:
        // piece with every break as "\n". A "\r" ending a piece is a break
        // at once; a "\n" that begins the next one belongs to it.
        QString add(QString piece);
        // Sets format's lineEnding and lineBreaks.
        void finish(TextFileFormat &format) const;

    private:
        void note(LineBreak kind);

        qsizetype m_crlf = 0, m_cr = 0, m_lf = 0, m_breaks = 0;
        LineBreak m_first = LineBreak::Usual;
        QByteArray m_kinds;   // every break's kind, once a second kind appears
        bool m_pendingCr = false;
    };
    // Encodes as Windows-1252; no value when a character has no byte there.
    static std::optional<QByteArray> toWindows1252(QStringView text);
    // Decodes bytes as Windows-1252: every byte gives one character (the
    // five unassigned ones their Latin-1 control), and toWindows1252 gives
    // the same bytes back.
    static QString fromWindows1252(QByteArrayView bytes);

    // Whether the loader reads bytes, written in this format, as this
    // format's encoding again (and so as the text they were written from).
    bool readsBack(QByteArrayView bytes) const;

    bool operator==(const TextFileFormat &other) const
    {
        return encoding == other.encoding && lineEnding == other.lineEnding && lineBreaks == other.lineBreaks;
    }
    bool operator!=(const TextFileFormat &other) const { return !(*this == other); }
};
