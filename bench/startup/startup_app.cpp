// Vorlesa's own start-up, as main.cpp runs it, until the first document
// window's text is painted.
#include "ApplicationSetup.h"
#include "FirstPaintProbe.h"
#include "RichTextBox.h"
#include "Startup.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ApplicationSetup::beforeApplication();
    QApplication app(argc, argv);
    ApplicationSetup::configure(app);

    Startup startup(QString{});
    QObject::connect(&startup, &Startup::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    startup.Main();
    frmMain *window = startup.mainWindow();
    if (!window || !window->activeDocument())
        return 1;
    FirstPaintProbe probe(window->activeDocument()->rtfText()->viewport(), [window] { window->close(); });
    return app.exec();
}
