/*
 * Builds the ordered list of plugin folders and tries a file name in each until one yields a root
 * object that the caller accepts. A folder without the file is passed over silently; a file that
 * fails to load or is refused leaves a reason, and the search goes on. The collected reasons reach
 * the caller only when no folder succeeds.
 */
#include "ProgramPlugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

QStringList ProgramPlugins::searchDirectories()
{
    QStringList dirs;
    const QString appDir = qEnvironmentVariable("VORLESA_APP_DIR");
    if (!appDir.isEmpty())
        dirs << QDir(appDir).filePath(QStringLiteral("plugins"));
    const QDir binary(QCoreApplication::applicationDirPath());
    dirs << binary.filePath(QStringLiteral("plugins"))
         << QDir::cleanPath(binary.filePath(QStringLiteral(VORLESA_PLUGIN_RELDIR)));
    // The first occurrence stays, so the order of preference holds when two entries spell the same
    // path.
    dirs.removeDuplicates();
    return dirs;
}

QObject *ProgramPlugins::load(const QStringList &dirs, const QString &fileName,
                              const std::function<bool(QObject *)> &accepts, QString *error,
                              const std::function<void()> &beforeLoading)
{
    QStringList reasons;
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(fileName);
        if (!QFileInfo::exists(path))
            continue;
        // Runs for each file that exists, so possibly several times in one call.
        if (beforeLoading)
            beforeLoading();
        // The loader's destructor leaves the library loaded, and a second
        // loader of the same file hands out the same instance.
        QPluginLoader loader(path);
        QObject *root = loader.instance();
        if (!root) {
            reasons << loader.errorString();
            continue;
        }
        if (accepts(root))
            return root;
        reasons << QStringLiteral("%1 is not the plugin wanted").arg(path);
    }
    if (error) {
        if (reasons.isEmpty())
            reasons << QStringLiteral("%1 not found in %2").arg(fileName, dirs.join(QStringLiteral(", ")));
        *error = reasons.join(QStringLiteral("; "));
    }
    return nullptr;
}
