/*
 * Ties the plugin search of ProgramPlugins to the reader's file name, set at build time, and to
 * the EpubReader interface.
 */
#include "EpubReaderLoader.h"

#include "EpubReader.h"
#include "ProgramPlugins.h"

QStringList EpubReaderLoader::searchDirectories()
{
    return ProgramPlugins::searchDirectories();
}

QString EpubReaderLoader::fileName()
{
    return QStringLiteral(VORLESA_EPUBREADER_PLUGIN);
}

EpubReader *EpubReaderLoader::load(const QStringList &dirs, QString *error)
{
    return ProgramPlugins::loadAs<EpubReader>(dirs, fileName(), error);
}
