/*
 * Builds the user's messages from German source texts, looked up for translation under the context
 * "FileMessages". The path goes in as given, and writeFailure() maps an errno value to a sentence.
 */
#include "FileMessages.h"

#include <QCoreApplication>

#include <cerrno>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("FileMessages", text);
}
} // namespace

QString FileMessages::missing(const QString &path)
{
    return tr("Die Datei \"%1\" ist nicht vorhanden.").arg(path);
}

QString FileMessages::notAFile(const QString &path, bool folder)
{
    return folder ? tr("\"%1\" ist ein Ordner, keine Datei.").arg(path) : tr("\"%1\" ist keine Datei.").arg(path);
}

QString FileMessages::writeFailure(int error)
{
    switch (error) {
    case ENOSPC:
        return tr("Auf dem Datenträger ist nicht genug Platz frei.");
    case EDQUOT:
        return tr("Der zugeteilte Speicherplatz auf dem Datenträger ist erschöpft.");
    case EFBIG:
        return tr("Die Datei ist für das Dateisystem zu groß.");
    case EIO:
        return tr("Beim Schreiben auf den Datenträger ist ein Ein-/Ausgabefehler aufgetreten.");
    case EACCES:
    case EPERM:
    case EROFS:
        return tr("Keine Berechtigung zum Schreiben in diesen Ordner.");
    // Zero lands here too. AtomicFileWriter tests for the empty string and then falls back on Qt's
    // own reason or strerror().
    default:
        return QString();
    }
}

QString FileMessages::unreadable(const QString &path, const QString &reason)
{
    if (reason.isEmpty())
        return tr("Die Datei \"%1\" konnte nicht gelesen werden.").arg(path);
    // Both values go in with one arg() call, so a "%2" inside the path stays as it is.
    return tr("Die Datei \"%1\" konnte nicht gelesen werden: %2").arg(path, reason);
}
