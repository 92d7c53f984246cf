#pragma once

#include "TextFileFormat.h"

#include <QString>

class QTextDocument;

// The line breaks of a file that mixes kinds, kept on its document's
// lines: a block whose break is not the file's usual one holds its kind as
// the block's user state, so the kind stays with its line while the text
// around it is edited. A line added later (a block without a kind) takes
// the usual break.
class LineBreakMarks
{
public:
    // Marks the document's blocks with format.lineBreaks, in turn.
    static void apply(QTextDocument &document, const TextFileFormat &format);

    // The document's text as plain text to save: every block break and
    // line separator as "\n", pictures left out; format.lineBreaks is set
    // from the blocks' marks (empty where there are none).
    static QString plainText(const QTextDocument &document, TextFileFormat &format);
};
