#include "ApplicationIcon.h"

#include "AppFolder.h"

QIcon ApplicationIcon::icon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(AppFolder::file(QStringLiteral("\\vorlesa-%1.png").arg(size)), QSize(size, size));
    return icon;
}
