#pragma once

#include "TextFileFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>

// Decodes the bytes of a file, piece by piece, in one of the encodings the
// loader knows, and says when they are not valid in it, so that the loader
// can try the next one. Windows-1252 is always valid. A U+FEFF after the
// mark is the file's own character, not a second mark, and a UTF-32 unit
// that is a surrogate or lies above U+10FFFF makes the bytes invalid (Qt
// reads either as some character of its own making), as does a lone
// surrogate in UTF-16.
class TextDecoder
{
public:
    using Encoding = TextFileFormat::Encoding;

    explicit TextDecoder(Encoding encoding);

    // The next bytes after the mark; nothing of the result can be trusted
    // once hasError() holds.
    QString decode(QByteArrayView bytes);
    // True when the bytes so far are valid and end on a whole character.
    bool finish();
    bool hasError() const { return m_error; }

    // The encodings to try for a file that begins with head (its first
    // four bytes, or all of a shorter file), best first: the one its mark
    // names (UTF-32LE, whose mark begins like UTF-16LE's, then UTF-16LE),
    // else UTF-8; Windows-1252 last.
    static QList<Encoding> candidates(QByteArrayView head);
    static qsizetype markSize(Encoding encoding);
    // The bytes of one code unit: a body not made of whole units is not
    // valid in the encoding.
    static qsizetype unitSize(Encoding encoding);

    // The encoding the loader reads bytes in.
    static Encoding readingOf(QByteArrayView bytes);

private:
    Encoding m_encoding;
    QStringDecoder m_decoder;
    QByteArray m_pendingUnit;   // UTF-32: the start of a unit cut by a piece's end
    bool m_pendingHighSurrogate = false;   // UTF-16: a pair's first half ended the piece
    bool m_error = false;
};
