#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Finds and loads the program's own plugins (the web engine, the speech
// back end): libraries too large to load at every start, which come when
// their service is first needed.
class ProgramPlugins
{
public:
    // Where a plugin is looked for, in order: the application folder's
    // "plugins" when VORLESA_APP_DIR names one (tests and benchmarks),
    // "plugins" beside the binary (the build tree), and the program's
    // library folder (<prefix>/lib/vorlesa) when installed.
    static QStringList searchDirectories();

    // The root object of the first file named fileName in dirs that loads
    // and that accepts says is the wanted plugin, or null; error then says
    // why. beforeLoading runs before a file found is loaded. A plugin
    // already loaded is not loaded again.
    static QObject *load(const QStringList &dirs, const QString &fileName,
                         const std::function<bool(QObject *)> &accepts, QString *error,
                         const std::function<void()> &beforeLoading = {});

    // load() for the plugin whose root object implements Interface.
    template <typename Interface>
    static Interface *loadAs(const QStringList &dirs, const QString &fileName, QString *error,
                             const std::function<void()> &beforeLoading = {})
    {
        return qobject_cast<Interface *>(load(
            dirs, fileName, [](QObject *root) { return qobject_cast<Interface *>(root) != nullptr; }, error,
            beforeLoading));
    }
};
