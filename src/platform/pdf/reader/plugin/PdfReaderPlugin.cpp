/*
 * Opens files through PopplerDocument, passing on its null for unreadable ones.
 */
#include "PdfReaderPlugin.h"

#include "PopplerDocument.h"

std::unique_ptr<PdfDocument> PdfReaderPlugin::open(const QString &path)
{
    return PopplerDocument::open(path);
}
