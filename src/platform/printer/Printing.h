#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class PrintService;
class QPrinter;
class QTextDocument;
class QWidget;

// Printing as the program asks for it: through the print service's plugin,
// loaded on the first print, so that Qt Print Support does not load with
// every start.
class Printing
{
public:
    // The program's plugin folders (ProgramPlugins::searchDirectories()).
    static QStringList searchDirectories();

    // The plugin's file name in those folders.
    static QString fileName();

    // The service, or null with the reason in error. A plugin already
    // loaded is not loaded again.
    static PrintService *load(QString *error = nullptr);

    // The text on the default printer with half-inch margins: the number
    // of pages printed, 0 with the reason in error.
    static int printOnDefaultPrinter(const QTextDocument &document, const QString &jobName, QString *error = nullptr);

    // A printer chosen in the print dialog over parent; null when the user
    // cancelled it, or, with the reason in error, when printing is not
    // available.
    static std::shared_ptr<QPrinter> choosePrinter(QWidget *parent, QString *error = nullptr);

    static QString unavailableMessage(const QString &reason);
};
