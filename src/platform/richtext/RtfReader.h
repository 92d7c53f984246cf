#pragma once

#include <QByteArrayView>
#include <QStringView>

class QTextCursor;

// Reads rich text (RTF) into a QTextDocument at a cursor: the fonts, sizes,
// bold, italic, underline, strike-through, colours, raised and lowered text,
// paragraphs and line breaks, tabs, alignment, indents and lists of what
// WordPad, Word and LibreOffice write. What it does not show (pictures,
// objects, headers, notes, document information, unknown \* destinations)
// is passed over with the text around it kept. Any input is safe: broken,
// truncated or hostile data reads as far as it makes sense, in time and
// memory proportional to its size.
class RtfReader
{
public:
    // True when data begins as rich text does ("{\rtf", after blanks).
    static bool isRtf(QByteArrayView data);
    static bool isRtf(QStringView text);

    // Inserts the content at cursor, which then stands after it. A rich text
    // ends its last paragraph with a mark; keepFinalMark inserts that as a
    // paragraph break too (for pieces of text), otherwise it only closes
    // the last paragraph (for whole documents). False, with nothing
    // inserted, when data is not rich text.
    static bool read(QByteArrayView data, QTextCursor &cursor, bool keepFinalMark = false);
};
