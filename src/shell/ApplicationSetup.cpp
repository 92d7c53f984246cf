#include "ApplicationSetup.h"

#include "ApplicationIcon.h"
#include "DeferredIconStyle.h"
#include "WebEngineEnvironment.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <QStyle>
#include <QTranslator>

#include <malloc.h>

namespace ApplicationSetup {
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

void beforeThreads()
{
    // The start's threads (fontconfig, the font catalogue, the speech
    // engine, the sound server's) each got a heap arena of their own, most
    // of it half used once the start is over: two arenas take their memory
    // in 0.2 MB less, without the threads waiting for each other's
    // allocations noticeably.
    mallopt(M_ARENA_MAX, 2);
}

void beforeApplication()
{
    // The web engine is loaded later, from a plugin, when a window first
    // shows a page; what it needs of the process is set before the
    // application exists.
    WebEngineEnvironment::prepare();
    // In a Wayland session the program runs through XWayland, where the
    // control bar can place itself and stay above other windows.
    const QString platform = WindowSystem::platformForSession(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
}

void configure(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Vorlesa"));
    QApplication::setOrganizationName(QStringLiteral("Vorlesa"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    installGermanTranslations(app);
    // The process lives while one of its windows is loaded, shown or not
    // (a main window minimised to the tray is hidden).
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop's style, or the one asked for on the command line.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
    // Every window wears the program's icon: document frames and dialogs
    // too, which would otherwise show the style's stand-in.
    QApplication::setWindowIcon(ApplicationIcon::icon());
}

} // namespace ApplicationSetup
