/*
 * Looks for the data folder in a fixed order: the environment variable, the binary's own folder if
 * first.txt lies there, then the share folder set at build time. file() calls path() afresh each
 * time.
 */
#include "AppFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace AppFolder {

QString path()
{
    // Tests and benchmarks run from other folders and point here explicitly.
    const QString override = qEnvironmentVariable("VORLESA_APP_DIR");
    if (!override.isEmpty())
        return override;
    const QString besideBinary = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(besideBinary + QStringLiteral("/first.txt")))
        return besideBinary;
    return QStringLiteral(VORLESA_SHARE_DIR);
}

QString file(const QString &name)
{
    // "\skin\a.txt" becomes "skin/a.txt" before the folder goes in front.
    QString relative = name;
    while (relative.startsWith(QLatin1Char('\\')) || relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path() + QLatin1Char('/') + relative;
}

} // namespace AppFolder
