/*
 * Forwards print requests to the plugin's service, which each call gets anew through load(); no
 * pointer to it is kept here.
 */
#include "Printing.h"

#include "PrintService.h"
#include "ProgramPlugins.h"

#include <QCoreApplication>

QStringList Printing::searchDirectories()
{
    return ProgramPlugins::searchDirectories();
}

QString Printing::fileName()
{
    return QStringLiteral(VORLESA_PRINTSERVICE_PLUGIN);
}

PrintService *Printing::load(QString *error)
{
    // Kept apart from error, so that the log gets the reason even when the caller passed null.
    QString why;
    PrintService *service = ProgramPlugins::loadAs<PrintService>(searchDirectories(), fileName(), &why);
    if (!service) {
        qWarning("Printing is unavailable: %s", qUtf8Printable(why));
        if (error)
            *error = unavailableMessage(why);
    }
    return service;
}

int Printing::printOnDefaultPrinter(const QTextDocument &document, const QString &jobName, QString *error)
{
    PrintService *service = load(error);
    // load() has already put the reason in error when there is no service.
    return service ? service->printOnDefaultPrinter(document, jobName, error) : 0;
}

std::shared_ptr<QPrinter> Printing::choosePrinter(QWidget *parent, QString *error)
{
    PrintService *service = load(error);
    // Cancelling the dialog leaves error untouched, so a caller tells it from a failed load only
    // if error was empty before.
    return service ? service->choosePrinter(parent) : nullptr;
}

QString Printing::unavailableMessage(const QString &reason)
{
    return QCoreApplication::translate("Printing", "Drucken ist nicht möglich: Die Druckunterstützung des "
                                                   "Programms konnte nicht geladen werden (%1).")
        .arg(reason);
}
