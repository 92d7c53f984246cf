#include "FileMessages.h"

#include <QCoreApplication>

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

QString FileMessages::unreadable(const QString &path, const QString &reason)
{
    if (reason.isEmpty())
        return tr("Die Datei \"%1\" konnte nicht gelesen werden.").arg(path);
    return tr("Die Datei \"%1\" konnte nicht gelesen werden: %2").arg(path, reason);
}
