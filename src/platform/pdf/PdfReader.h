#pragma once

#include <QString>
#include <QtPlugin>

#include <memory>

class PdfDocument;

// The entry point of the PDF reader's plugin. The program links no
// Poppler: it comes with the plugin, the first time a PDF is read.
class PdfReader
{
public:
    virtual ~PdfReader() = default;

    // The file as a document, or null when it is no PDF that can be read.
    // Any thread may call it; each document serves the thread that opened it.
    virtual std::unique_ptr<PdfDocument> open(const QString &path) = 0;
};

#define PdfReader_iid "org.vorlesa.PdfReader/1"
Q_DECLARE_INTERFACE(PdfReader, PdfReader_iid)
