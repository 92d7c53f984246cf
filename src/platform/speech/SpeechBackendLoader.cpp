#include "SpeechBackendLoader.h"

#include "SpeechBackend.h"
#include "ProgramPlugins.h"

QStringList SpeechBackendLoader::searchDirectories()
{
    return ProgramPlugins::searchDirectories();
}

QString SpeechBackendLoader::fileName()
{
    return QStringLiteral(VORLESA_SPEECHBACKEND_PLUGIN);
}

SpeechBackend *SpeechBackendLoader::load(const QStringList &dirs, QString *error)
{
    QObject *root = ProgramPlugins::load(
        dirs, fileName(), [](QObject *object) { return qobject_cast<SpeechBackend *>(object) != nullptr; }, error);
    return qobject_cast<SpeechBackend *>(root);
}
