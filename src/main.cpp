#include "ApplicationSetup.h"
#include "FontConfigurationReader.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const FontConfigurationReader fontConfiguration;
    ApplicationSetup::beforeApplication();
    QApplication app(argc, argv);
    ApplicationSetup::configure(app);

    Startup startup(Startup::commandLineOf(QCoreApplication::arguments()));
    QObject::connect(&startup, &Startup::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    startup.Main();
    if (!startup.hasWindows())
        return 0;
    return app.exec();
}
