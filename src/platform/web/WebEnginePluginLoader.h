#pragma once

#include <QString>
#include <QStringList>

class WebEngineBackend;

// Finds and loads the web engine's plugin. The engine's libraries are
// large and slow to load, so the program links none of them: they come
// with the plugin, the first time a page view is needed.
class WebEnginePluginLoader
{
public:
    // Where the plugin is looked for, in order: the application folder's
    // "plugins" when VORLESA_APP_DIR names one (tests and benchmarks),
    // "plugins" beside the binary (the build tree), and the program's
    // library folder (<prefix>/lib/vorlesa) when installed.
    static QStringList searchDirectories();

    // The plugin's file name in those folders.
    static QString fileName();

    // The engine from the first of dirs that holds a loadable plugin, or
    // null; error then says why. A plugin already loaded is not loaded
    // again.
    static WebEngineBackend *load(const QStringList &dirs, QString *error = nullptr);
    static WebEngineBackend *load(QString *error = nullptr) { return load(searchDirectories(), error); }
};
