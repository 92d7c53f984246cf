/*
 * Starts the program. It first offers the command line to the messenger role, which can end the
 * process before any QApplication exists. Otherwise it sets up the application, runs Startup, and
 * enters the event loop only if windows came up.
 */
#include "ApplicationSetup.h"
#include "FirstPaintReport.h"
#include "FontConfigurationReader.h"
#include "Startup.h"

#include <QApplication>
#include <QStringList>

#include <memory>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (Startup::serveAsMessenger(Startup::commandLineOf(arguments)))
        return 0;

    ApplicationSetup::beforeThreads();
    const FontConfigurationReader fontConfiguration;
    ApplicationSetup::beforeApplication();
    QApplication app(argc, argv);
    ApplicationSetup::configure(app);

    Startup startup(Startup::commandLineOf(QCoreApplication::arguments()));
    // Queued, because quit has no effect before exec runs; a finished emitted during Main still
    // ends the loop.
    QObject::connect(&startup, &Startup::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    startup.Main();
    if (!startup.hasWindows())
        return 0;
    // Only for the start-up benchmark, which times this program from outside.
    std::unique_ptr<FirstPaintReport> report;
    if (FirstPaintReport::wanted())
        report = std::make_unique<FirstPaintReport>(startup.mainWindow());
    return app.exec();
}
