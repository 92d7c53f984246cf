/*
 * Reading is passed to a plugin loaded on demand; when that fails, the result holds only a message
 * for the user, and the technical reason goes to the log. Runs the reader left unformatted are
 * handed to a PendingCharFormats made for the document, and the result returns without them.
 */
#include "EpubBook.h"

#include "EpubReader.h"
#include "EpubReaderLoader.h"
#include "PendingCharFormats.h"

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
    Result result = reader->read(path, limits);
    if (result.document && !result.deferred.runs.isEmpty()) {
        QList<PendingCharFormats::Run> runs;
        runs.reserve(result.deferred.runs.size());
        for (const DeferredFormats::Run &run : std::as_const(result.deferred.runs))
            runs.append({run.position, run.length, run.format});
        // No pointer is kept: as a child of the document it is deleted along with it.
        new PendingCharFormats(result.document.get(), std::move(result.deferred.formats), std::move(runs));
    }
    result.deferred = {};
    return result;
}

QString EpubBook::unavailableMessage()
{
    return QObject::tr("E-Books können nicht gelesen werden: Der E-Book-Leser des Programms konnte nicht geladen werden.");
}
