/*
 * Hands the PDF plugin's compile-time file name and interface type to the shared plugin loader,
 * which does the actual loading.
 */
#include "PdfReaderLoader.h"

#include "PdfReader.h"
#include "ProgramPlugins.h"

QStringList PdfReaderLoader::searchDirectories()
{
    return ProgramPlugins::searchDirectories();
}

QString PdfReaderLoader::fileName()
{
    return QStringLiteral(VORLESA_PDFREADER_PLUGIN);
}

PdfReader *PdfReaderLoader::load(const QStringList &dirs, QString *error)
{
    return ProgramPlugins::loadAs<PdfReader>(dirs, fileName(), error);
}
