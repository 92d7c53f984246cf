#pragma once

#include "PrintService.h"

#include <QObject>

// The print service's plugin object: it prints with Qt Print Support.
class PrintServicePlugin : public QObject, public PrintService
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PrintService_iid)
    Q_INTERFACES(PrintService)
public:
    using QObject::QObject;

    int printOnDefaultPrinter(const QTextDocument &document, const QString &jobName, QString *error) override;
    std::shared_ptr<QPrinter> choosePrinter(QWidget *parent) override;
};
