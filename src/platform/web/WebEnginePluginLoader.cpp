#include "WebEnginePluginLoader.h"

#include "WebEngineBackend.h"
#include "WebEngineEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

QStringList WebEnginePluginLoader::searchDirectories()
{
    QStringList dirs;
    const QString appDir = qEnvironmentVariable("VORLESA_APP_DIR");
    if (!appDir.isEmpty())
        dirs << QDir(appDir).filePath(QStringLiteral("plugins"));
    const QDir binary(QCoreApplication::applicationDirPath());
    dirs << binary.filePath(QStringLiteral("plugins"))
         << QDir::cleanPath(binary.filePath(QStringLiteral(VORLESA_WEBENGINE_RELDIR)));
    dirs.removeDuplicates();
    return dirs;
}

QString WebEnginePluginLoader::fileName()
{
    return QStringLiteral(VORLESA_WEBENGINE_PLUGIN);
}

WebEngineBackend *WebEnginePluginLoader::load(const QStringList &dirs, QString *error)
{
    QStringList reasons;
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(fileName());
        if (!QFileInfo::exists(path))
            continue;
        // The engine checks for the shared context as soon as its library
        // is loaded.
        WebEngineEnvironment::shareOpenGLContexts();
        // The loader's destructor leaves the library loaded, and a second
        // loader of the same file hands out the same instance.
        QPluginLoader loader(path);
        QObject *root = loader.instance();
        if (!root) {
            reasons << loader.errorString();
            continue;
        }
        if (auto *backend = qobject_cast<WebEngineBackend *>(root))
            return backend;
        reasons << QStringLiteral("%1 is not the web engine plugin").arg(path);
    }
    if (error) {
        if (reasons.isEmpty())
            reasons << QStringLiteral("%1 not found in %2").arg(fileName(), dirs.join(QStringLiteral(", ")));
        *error = reasons.join(QStringLiteral("; "));
    }
    return nullptr;
}
