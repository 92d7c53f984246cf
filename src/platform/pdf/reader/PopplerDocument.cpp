/*
 * Wraps a loaded Poppler document and answers for its lock state, page count and page texts. The
 * private constructor leaves open() as the one way in, so the other methods use m_document without
 * a null check.
 */
#include "PopplerDocument.h"

#include <QRectF>

#include <poppler-qt6.h>

std::unique_ptr<PopplerDocument> PopplerDocument::open(const QString &path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return nullptr;
    // std::make_unique could not reach the private constructor.
    return std::unique_ptr<PopplerDocument>(new PopplerDocument(std::move(document)));
}

PopplerDocument::PopplerDocument(std::unique_ptr<Poppler::Document> document)
    : m_document(std::move(document))
{
}

PopplerDocument::~PopplerDocument() = default;

bool PopplerDocument::isLocked() const
{
    return m_document->isLocked();
}

int PopplerDocument::pageCount() const
{
    return m_document->numPages();
}

QString PopplerDocument::pageText(int index) const
{
    // In a file of 3 pages, 0 to 2 are valid; -1 and 3 give an empty text.
    if (index < 0 || index >= m_document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    // A null rectangle is the whole page.
    return page ? page->text(QRectF(), Poppler::Page::PhysicalLayout) : QString();
}
