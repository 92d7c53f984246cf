#pragma once

#include <QString>

// A PDF file opened by the PDF reader's plugin: the only part of the PDF
// text that touches Poppler. Use one object on one thread.
class PdfDocument
{
public:
    virtual ~PdfDocument() = default;

    // Locked with a password: no page can be read.
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // The page's text in Poppler's reading order ("physical" layout; the
    // raw one is the order of drawing), empty for a page the file lacks.
    virtual QString pageText(int index) const = 0;
};
