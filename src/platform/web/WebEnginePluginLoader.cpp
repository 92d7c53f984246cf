#include "WebEnginePluginLoader.h"

#include "WebEngineBackend.h"
#include "WebEngineEnvironment.h"
#include "ProgramPlugins.h"

QStringList WebEnginePluginLoader::searchDirectories()
{
    return ProgramPlugins::searchDirectories();
}

QString WebEnginePluginLoader::fileName()
{
    return QStringLiteral(VORLESA_WEBENGINE_PLUGIN);
}

WebEngineBackend *WebEnginePluginLoader::load(const QStringList &dirs, QString *error)
{
    QObject *root = ProgramPlugins::load(
        dirs, fileName(), [](QObject *object) { return qobject_cast<WebEngineBackend *>(object) != nullptr; }, error,
        // The engine checks for the shared context as soon as its library
        // is loaded.
        &WebEngineEnvironment::shareOpenGLContexts);
    return qobject_cast<WebEngineBackend *>(root);
}
