#include "AtomicFileWriter.h"

#include "FileMessages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AtomicFileWriter", text);
}

// The system's reason for the last failure where it tells more than Qt's
// generic "Unknown error".
QString reasonFor(const QSaveFile &file, int savedErrno)
{
    // A write that failed on a full disk does not always leave its errno
    // behind (Qt's buffer writes later, and may reset it): the disk says.
    if (savedErrno == 0 && file.error() == QFileDevice::WriteError) {
        struct statvfs disk;
        const QByteArray folder = QFile::encodeName(QFileInfo(file.fileName()).absolutePath());
        if (::statvfs(folder.constData(), &disk) == 0 && disk.f_bavail == 0)
            savedErrno = ENOSPC;
    }
    if (const QString known = FileMessages::writeFailure(savedErrno); !known.isEmpty())
        return known;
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
    if (info.exists() && !info.isWritable()) {
        report(error, path, tr("Die Datei ist schreibgeschützt."));
        return false;
    }

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        report(error, path, reasonFor(file, errno));
        return false;
    }
    errno = 0;
    if (!produce(file)) {
        report(error, path, reasonFor(file, errno));
        file.cancelWriting();
        return false;
    }
    // QSaveFile::commit() alone is not to be trusted: in Qt 6.4 it reports
    // success after its buffered write failed on a full disk, and the
    // rename leaves an empty file where the old one was. So the writes,
    // the flush and the sync are checked here, and the file on disk must
    // hold every byte written before it may replace the old one.
    errno = 0;
    const bool flushed = file.error() == QFileDevice::NoError && file.flush();
    int savedErrno = errno;
    bool whole = flushed;
    bool shortFile = false;
    if (whole && ::fsync(file.handle()) != 0) {
        savedErrno = errno;
        whole = false;
    }
    if (whole) {
        struct stat written;
        if (::fstat(file.handle(), &written) != 0) {
            savedErrno = errno;
            whole = false;
        } else if (qint64(written.st_size) < file.pos()) {
            shortFile = true;
            whole = false;
        }
    }
    if (!whole) {
        report(error, path,
               shortFile ? tr("Die Datei wurde nicht vollständig geschrieben.") : reasonFor(file, savedErrno));
        file.cancelWriting();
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

bool AtomicFileWriter::copy(const QString &source, const QString &path, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        report(error, path, in.errorString());
        return false;
    }
    QString readError;
    const bool written = write(
        path,
        [&in, &readError](QIODevice &device) {
            constexpr qint64 Piece = 1024 * 1024;
            for (;;) {
                const QByteArray piece = in.read(Piece);
                if (piece.isEmpty()) {
                    if (!in.atEnd()) {
                        readError = in.errorString();
                        return false;
                    }
                    return true;
                }
                if (device.write(piece) != piece.size())
                    return false;
            }
        },
        error);
    if (!written && !readError.isEmpty())
        report(error, path, readError);
    return written;
}
