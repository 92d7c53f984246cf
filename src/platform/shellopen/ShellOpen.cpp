#include "ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// xdg-mime is a small shell script; anything slower than this is hanging.
constexpr int QueryTimeoutMs = 5000;

// One line of an xdg-mime answer; ok is false when the tool could not run
// to its end.
QString queryXdgMime(const QStringList &arguments, bool *ok)
{
    *ok = false;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(QueryTimeoutMs))
        return {};
    if (!process.waitForFinished(QueryTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    *ok = true;
    const QString answer = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Like xdg-open itself: the first line, without parameters such as
    // "; charset=utf-8".
    return answer.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed();
}

bool isFolder(const QByteArray &path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The result codes for a path that cannot be stat'ed, from the reason.
qint32 missingPathResult(const QString &absolutePath, int error)
{
    switch (error) {
    case ENOENT:
        // The file is missing; its folder may be missing as well.
        return isFolder(QFile::encodeName(QFileInfo(absolutePath).absolutePath()))
            ? ShellOpen::FileNotFound
            : ShellOpen::PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ShellOpen::PathNotFound;
    case EACCES:
        return ShellOpen::AccessDenied;
    default:
        return ShellOpen::UnknownError;
    }
}

} // namespace

qint32 ShellOpen::ShellExecute(const QString &path)
{
    if (path.isEmpty())
        return FileNotFound;
    // Absolute, so that the opener never mistakes a name for an option.
    const QString absolutePath = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QByteArray encoded = QFile::encodeName(absolutePath);

    struct stat info;
    if (::stat(encoded.constData(), &info) != 0)
        return missingPathResult(absolutePath, errno);
    if (S_ISREG(info.st_mode)) {
        if (::access(encoded.constData(), R_OK) != 0)
            return AccessDenied;
    } else if (S_ISDIR(info.st_mode)) {
        if (::access(encoded.constData(), R_OK | X_OK) != 0)
            return AccessDenied;
    } else {
        // A pipe, socket or device is no document: a viewer would block on
        // it or read without end.
        return AccessDenied;
    }

    bool ok = false;
    const QString mimeType = queryXdgMime({QStringLiteral("query"), QStringLiteral("filetype"), absolutePath}, &ok);
    if (!ok || mimeType.isEmpty())
        return InvalidAssociation;
    const QString application = defaultApplication(mimeType, &ok);
    if (!ok)
        return InvalidAssociation;
    if (application.isEmpty())
        return NoAssociation;

    return launchOpener(absolutePath) ? Opened : InvalidAssociation;
}

bool ShellOpen::launchOpener(const QString &target, QString *errorDescription)
{
    auto fail = [errorDescription](const QString &description) {
        if (errorDescription)
            *errorDescription = description;
        return false;
    };
    if (target.isEmpty() || target.startsWith(QLatin1Char('-')))
        return fail(QStringLiteral("Ungültige Adresse"));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return fail(QStringLiteral("Kein Programm zum Öffnen gefunden (xdg-open fehlt)"));

    QProcess process;
    process.setProgram(program);
    process.setArguments({target});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return fail(QStringLiteral("xdg-open konnte nicht gestartet werden"));
    return true;
}

QProcess *ShellOpen::startOpener(const QString &target, QObject *parent, QString *errorDescription)
{
    auto fail = [errorDescription](const QString &description) -> QProcess * {
        if (errorDescription)
            *errorDescription = description;
        return nullptr;
    };
    if (target.isEmpty() || target.startsWith(QLatin1Char('-')))
        return fail(QStringLiteral("Ungültige Adresse"));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return fail(QStringLiteral("Kein Programm zum Öffnen gefunden (xdg-open fehlt)"));
    auto *process = new QProcess(parent);
    process->setProgram(program);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    // A program that was found but cannot be run says so at once.
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart) {
        delete process;
        return fail(QStringLiteral("xdg-open konnte nicht gestartet werden"));
    }
    return process;
}

QString ShellOpen::defaultApplication(const QString &mimeType, bool *ok)
{
    bool queried = false;
    const QString application = queryXdgMime({QStringLiteral("query"), QStringLiteral("default"), mimeType}, &queried);
    if (ok)
        *ok = queried;
    return application;
}
