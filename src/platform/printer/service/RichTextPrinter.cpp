#include "RichTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextFrame>

#include <cups/cups.h>

#include <dlfcn.h>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RichTextPrinter", text);
}

// The print server's refusal of the job Qt's print support just handed to
// it, if any. libcups is asked only where that support has loaded it:
// linked into the program, it and the twenty libraries it brings were
// loaded at every start (about 3 ms of it) for the few who print.
bool printServerRefused(QString *reason)
{
    const auto close = [](void *library) { dlclose(library); };
    const std::unique_ptr<void, decltype(close)> cups(dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD), close);
    if (!cups)
        return false;
    const auto lastError = reinterpret_cast<decltype(&cupsLastError)>(dlsym(cups.get(), "cupsLastError"));
    const auto lastErrorString =
        reinterpret_cast<decltype(&cupsLastErrorString)>(dlsym(cups.get(), "cupsLastErrorString"));
    if (!lastError || !lastErrorString || lastError() < IPP_STATUS_ERROR_BAD_REQUEST)
        return false;
    *reason = QString::fromUtf8(lastErrorString());
    return true;
}

qreal twipsToDevice(int twips, int dotsPerInch)
{
    return qreal(twips) * dotsPerInch / 1440.0;
}

} // namespace

int RichTextPrinter::PrintRichText(const QTextDocument &document, QPrinter &printer, int leftMargin, int topMargin,
                                   int rightMargin, int bottomMargin, QString *error)
{
    // Coordinates from the paper's corner: the margins are the paper's,
    // not added to the printer's unprintable border.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = tr("Der Drucker \"%1\" kann nicht drucken.").arg(printer.printerName());
        return 0;
    }

    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF drawing(twipsToDevice(leftMargin, printer.logicalDpiX()),
                         twipsToDevice(topMargin, printer.logicalDpiY()),
                         paper.width() - twipsToDevice(leftMargin + rightMargin, printer.logicalDpiX()),
                         paper.height() - twipsToDevice(topMargin + bottomMargin, printer.logicalDpiY()));
    if (drawing.width() <= 0 || drawing.height() <= 0) {
        painter.end();
        if (error)
            *error = tr("Die Ränder lassen auf dem Papier keinen Platz für Text.");
        return 0;
    }

    // A copy formatted for the printer's resolution, in pages the size of
    // the drawing rectangle; the box keeps its own layout.
    std::unique_ptr<QTextDocument> pages(document.clone());
    pages->documentLayout()->setPaintDevice(&printer);
    pages->setPageSize(drawing.size());
    QTextFrameFormat frame = pages->rootFrame()->frameFormat();
    frame.setMargin(0);
    pages->rootFrame()->setFrameFormat(frame);

    const int pageCount = std::max(1, pages->pageCount());
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            if (error)
                *error = tr("Der Drucker hat keine neue Seite angenommen.");
            return 0;
        }
        painter.save();
        painter.translate(drawing.left(), drawing.top() - page * drawing.height());
        const QRectF clip(0, page * drawing.height(), drawing.width(), drawing.height());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        // A line the layout moved to the next page starts right at this
        // page's end: it belongs to the next page only, not drawn here
        // behind the clip as well.
        context.clip = clip.adjusted(0, 0, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        pages->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end()) {
        if (error)
            *error = tr("Der Druckauftrag konnte nicht abgeschlossen werden.");
        return 0;
    }
    // Qt hands the finished job to the print server and drops its answer;
    // a queue that refuses the job would otherwise print nothing unnoticed.
    QString refusal;
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()
        && printServerRefused(&refusal)) {
        if (error)
            *error = tr("Der Drucker \"%1\" hat den Druckauftrag nicht angenommen: %2")
                         .arg(printer.printerName(), refusal);
        return 0;
    }
    return pageCount;
}

bool RichTextPrinter::hasDefaultPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

QString RichTextPrinter::noPrinterMessage()
{
    return tr("Es ist kein Drucker eingerichtet. Bitte richten Sie in den Systemeinstellungen einen Drucker ein.");
}

int RichTextPrinter::printOnDefaultPrinter(const QTextDocument &document, const QString &jobName, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = noPrinterMessage();
        return 0;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    return PrintRichText(document, printer, HalfInchTwips, HalfInchTwips, HalfInchTwips, HalfInchTwips, error);
}
