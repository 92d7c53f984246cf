/*
 * Builds the line-break table during construction, with the document as the object's parent.
 */
#include "PreparedLineBreaks.h"

#include <QTextDocument>

PreparedLineBreaks::PreparedLineBreaks(QTextDocument *document, bool lineSeparators)
    : QObject(document)
{
    if (lineSeparators)
        table.rebuild(*document);
    else
        table.rebuildFromBlocks(*document);
}
