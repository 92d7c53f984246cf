// Vorlesa's own start-up, as main.cpp runs it, until the first document
// window's text is painted; its memory once the speech engine, which loads
// after that paint, is up as well.
#include "ApplicationSetup.h"
#include "FirstPaintProbe.h"
#include "FontConfigurationReader.h"
#include "RichTextBox.h"
#include "SpeechVoice.h"
#include "Startup.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const FontConfigurationReader fontConfiguration;
    ApplicationSetup::beforeApplication();
    QApplication app(argc, argv);
    ApplicationSetup::configure(app);

    Startup startup(QString{});
    QObject::connect(&startup, &Startup::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    startup.Main();
    frmMain *window = startup.mainWindow();
    if (!window || !window->activeDocument())
        return 1;
    frmDocument *document = window->activeDocument();
    FirstPaintProbe probe(document->rtfText()->viewport(), [window] { window->close(); },
                          [document] { return document->Voice() && document->Voice()->isReady(); });
    return app.exec();
}
