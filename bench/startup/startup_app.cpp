// Vorlesa's own start-up, as main.cpp runs it, until the first document
// window's text is painted.
#include "FirstPaintProbe.h"
#include "RichTextBox.h"
#include "SpVoice.h"
#include "Startup.h"
#include "WebEngineEnvironment.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    SpVoice::startEngine();
    QApplication::setApplicationName(QStringLiteral("Vorlesa"));
    QApplication::setOrganizationName(QStringLiteral("Vorlesa"));
    // The German locale and Qt's German catalogues, as main.cpp sets them.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalog : {"qtbase_de", "qtmultimedia_de", "qtwebengine_de"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalog), translations))
            app.installTranslator(translator);
        else
            delete translator;
    }
    QApplication::setQuitOnLastWindowClosed(false);

    Startup startup(QString{});
    QObject::connect(&startup, &Startup::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    startup.Main();
    frmMain *window = startup.mainWindow();
    if (!window || !window->activeDocument())
        return 1;
    FirstPaintProbe probe(window->activeDocument()->rtfText()->viewport(), [window] { window->close(); });
    return app.exec();
}
