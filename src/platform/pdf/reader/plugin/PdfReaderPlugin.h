#pragma once

#include "PdfReader.h"

#include <QObject>

// The PDF reader's plugin object: it opens files with Poppler.
class PdfReaderPlugin : public QObject, public PdfReader
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PdfReader_iid)
    Q_INTERFACES(PdfReader)
public:
    using QObject::QObject;

    std::unique_ptr<PdfDocument> open(const QString &path) override;
};
