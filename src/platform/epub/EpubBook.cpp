#include "EpubBook.h"

#include "EpubReader.h"
#include "EpubReaderLoader.h"

#include <QTextDocument>

EpubBook::Result EpubBook::read(const QString &path)
{
    return read(path, Limits());
}

EpubBook::Result EpubBook::read(const QString &path, const Limits &limits)
{
    QString why;
    EpubReader *reader = EpubReaderLoader::load(&why);
    if (!reader) {
        qWarning("E-book reader not available: %s", qPrintable(why));
        Result result;
        result.error = unavailableMessage();
        return result;
    }
    return reader->read(path, limits);
}

QString EpubBook::unavailableMessage()
{
    return QObject::tr("E-Books können nicht gelesen werden: Der E-Book-Leser des Programms konnte nicht geladen werden.");
}
