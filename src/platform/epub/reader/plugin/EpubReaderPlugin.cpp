/*
 * Hands each read request, path and limits unchanged, straight to EpubArchive.
 */
#include "EpubReaderPlugin.h"

#include "EpubArchive.h"

#include <QTextDocument>

EpubBook::Result EpubReaderPlugin::read(const QString &path, const EpubBook::Limits &limits)
{
    return EpubArchive::read(path, limits);
}
