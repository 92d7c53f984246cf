#include "frmMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The interface is German, Qt's own dialogs and buttons included.
void installGermanTranslations(QApplication &app)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalog : {"qtbase_de", "qtmultimedia_de", "qtwebengine_de"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalog), dir))
            app.installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlesa"));
    QApplication::setOrganizationName(QStringLiteral("Vorlesa"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    installGermanTranslations(app);

    frmMain window;
    window.show();
    return app.exec();
}
