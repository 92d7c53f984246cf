/*
 * Supplies the speech plugin's file name, fixed when the program is built, and leaves the search
 * and the loading to ProgramPlugins.
 */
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
    return ProgramPlugins::loadAs<SpeechBackend>(dirs, fileName(), error);
}
