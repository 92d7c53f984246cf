#include "SpeechBackendLoader.h"

#include "SpeechBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

QStringList SpeechBackendLoader::searchDirectories()
{
    QStringList dirs;
    const QString appDir = qEnvironmentVariable("VORLESA_APP_DIR");
    if (!appDir.isEmpty())
        dirs << QDir(appDir).filePath(QStringLiteral("plugins"));
    const QDir binary(QCoreApplication::applicationDirPath());
    dirs << binary.filePath(QStringLiteral("plugins"))
         << QDir::cleanPath(binary.filePath(QStringLiteral(VORLESA_SPEECHBACKEND_RELDIR)));
    dirs.removeDuplicates();
    return dirs;
}

QString SpeechBackendLoader::fileName()
{
    return QStringLiteral(VORLESA_SPEECHBACKEND_PLUGIN);
}

SpeechBackend *SpeechBackendLoader::load(const QStringList &dirs, QString *error)
{
    QStringList reasons;
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(fileName());
        if (!QFileInfo::exists(path))
            continue;
        // The loader's destructor leaves the library loaded, and a second
        // loader of the same file hands out the same instance.
        QPluginLoader loader(path);
        QObject *root = loader.instance();
        if (!root) {
            reasons << loader.errorString();
            continue;
        }
        if (auto *backend = qobject_cast<SpeechBackend *>(root))
            return backend;
        reasons << QStringLiteral("%1 is not the speech back end plugin").arg(path);
    }
    if (error) {
        if (reasons.isEmpty())
            reasons << QStringLiteral("%1 not found in %2").arg(fileName(), dirs.join(QStringLiteral(", ")));
        *error = reasons.join(QStringLiteral("; "));
    }
    return nullptr;
}
