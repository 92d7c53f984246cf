#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument, or a part of it, as rich text (RTF) that WordPad,
// Word and LibreOffice read with the same text and look: fonts, sizes,
// bold, italic, underline, strike-through, colours, raised and lowered
// text, paragraphs, line breaks, tabs, alignment, indents and lists. The
// output is 7-bit ASCII; other characters go as Windows-1252 escapes or
// Unicode escapes with a "?" for readers that know none.
class RtfWriter
{
public:
    // The whole document; every paragraph, the last one too, ends in \par.
    static QByteArray write(const QTextDocument &document);
    // The characters between two document positions; a paragraph whose end
    // lies inside the range ends in \par, a paragraph cut by the end of
    // the range does not.
    static QByteArray write(const QTextDocument &document, int from, int to);
};
