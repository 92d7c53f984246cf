#pragma once

#include "LineBreakTable.h"

#include <QObject>

// The table of a document's line breaks, read where the document was made
// (a large file is read into a document on a worker thread) and carried as
// the document's child to the box that takes the document: for 100 MB of
// text reading the breaks takes the interface thread a tenth of a second.
// The box takes it only while it still describes the document.
class PreparedLineBreaks : public QObject
{
    Q_OBJECT

public:
    // Without line separators inside its blocks, the document's blocks
    // alone are read.
    PreparedLineBreaks(QTextDocument *document, bool lineSeparators);

    LineBreakTable table;
};
