/*
 * Passes printing on to RichTextPrinter and lets the user choose a printer in Qt's dialog.
 */
#include "PrintServicePlugin.h"

#include "RichTextPrinter.h"

#include <QPrintDialog>
#include <QPrinter>

int PrintServicePlugin::printOnDefaultPrinter(const QTextDocument &document, const QString &jobName, QString *error)
{
    return RichTextPrinter::printOnDefaultPrinter(document, jobName, error);
}

std::shared_ptr<QPrinter> PrintServicePlugin::choosePrinter(QWidget *parent)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The dialog sets the user's choices on this printer and only borrows it; declared later, it
    // is destroyed first.
    QPrintDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}
