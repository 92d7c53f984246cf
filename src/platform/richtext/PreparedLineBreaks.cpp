#include "PreparedLineBreaks.h"

#include <QTextDocument>

PreparedLineBreaks::PreparedLineBreaks(QTextDocument *document)
    : QObject(document)
{
    table.rebuild(*document);
}
