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
    // The engine checks for the shared context and its accessibility as
    // soon as its library is loaded.
    return ProgramPlugins::loadAs<WebEngineBackend>(dirs, fileName(), error, &WebEngineEnvironment::prepareLoad);
}
