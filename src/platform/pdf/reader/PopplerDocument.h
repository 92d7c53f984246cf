#pragma once

#include "PdfDocument.h"

#include <memory>

namespace Poppler {
class Document;
}

// A PDF file opened with Poppler-Qt6.
class PopplerDocument : public PdfDocument
{
public:
    // Null when Poppler cannot read the file as a PDF.
    static std::unique_ptr<PopplerDocument> open(const QString &path);
    ~PopplerDocument() override;

    bool isLocked() const override;
    int pageCount() const override;
    QString pageText(int index) const override;

private:
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document);

    std::unique_ptr<Poppler::Document> m_document;
};
