#pragma once

#include <QString>
#include <QtPlugin>

#include <memory>

class QPrinter;
class QTextDocument;
class QWidget;

// The entry point of the print service's plugin. The program links no Qt
// Print Support: it comes with the plugin, the first time something is
// printed.
class PrintService
{
public:
    virtual ~PrintService() = default;

    // RichTextPrinter::printOnDefaultPrinter: the number of pages printed
    // on the default printer, 0 with the reason in error.
    virtual int printOnDefaultPrinter(const QTextDocument &document, const QString &jobName, QString *error) = 0;

    // A printer chosen in Qt's print dialog over parent, or null when the
    // dialog was cancelled.
    virtual std::shared_ptr<QPrinter> choosePrinter(QWidget *parent) = 0;
};

#define PrintService_iid "org.vorlesa.PrintService/1"
Q_DECLARE_INTERFACE(PrintService, PrintService_iid)
