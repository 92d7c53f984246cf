/*
 * Saves through a QSaveFile in three steps: open, produce, commit. Each step can fail, and each
 * failure takes the same path: errno is turned into a sentence, which goes into the caller's error
 * string. Only a successful commit touches the target; leaving earlier drops the temporary file.
 */
#include "AtomicFileWriter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AtomicFileWriter", text);
}

// The system's reason for the last failure where it tells more than Qt's
// generic "Unknown error".
QString reasonFor(const QSaveFile &file, int savedErrno)
{
    // The codes with a clear cause come first, since Qt's own text would hide them behind a
    // general message.
    if (savedErrno == ENOSPC || savedErrno == EDQUOT)
        return tr("Auf dem Datenträger ist nicht genug Platz.");
    if (savedErrno == EACCES || savedErrno == EPERM || savedErrno == EROFS)
        return tr("Keine Berechtigung zum Schreiben in diesen Ordner.");
    const QString qtReason = file.errorString();
    if (!qtReason.isEmpty() && file.error() != QFileDevice::NoError)
        return qtReason;
    if (savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return tr("Unbekannter Fehler.");
}

void report(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error = tr("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(path, reason);
}

} // namespace

bool AtomicFileWriter::write(const QString &path, const Producer &produce, QString *error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        report(error, path, tr("Unter diesem Namen gibt es einen Ordner."));
        return false;
    }
    // exists() must be asked too: isWritable() is false for a file that is not there yet, so new
    // files would be refused.
    if (info.exists() && !info.isWritable()) {
        report(error, path, tr("Die Datei ist schreibgeschützt."));
        return false;
    }

    QSaveFile file(path);
    // Cleared before each step, so that a code left by an earlier call is not reported as the
    // reason.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        report(error, path, reasonFor(file, errno));
        return false;
    }
    errno = 0;
    if (!produce(file)) {
        // Kept before cancelWriting(), whose own system calls may change errno.
        const int savedErrno = errno;
        file.cancelWriting();
        report(error, path, reasonFor(file, savedErrno));
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        report(error, path, reasonFor(file, errno));
        return false;
    }
    return true;
}

bool AtomicFileWriter::write(const QString &path, const QByteArray &bytes, QString *error)
{
    // A short write counts as failure; an empty array writes 0 of 0 bytes and succeeds.
    return write(
        path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, error);
}
