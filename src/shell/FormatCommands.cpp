#include "FormatCommands.h"

#include "MainActions.h"
#include "frmMain.h"

FormatCommands::FormatCommands(frmMain &window)
    : QObject(&window)
    , m_window(window)
{
}

const QStringList &FormatCommands::notYetAvailable()
{
    static const QStringList names{
        QStringLiteral("mnuFormatFont"), QStringLiteral("mnuFormatBullets"), QStringLiteral("mnuFormatCSLower"),
        QStringLiteral("mnuFormatCSUpper"), QStringLiteral("mnuFormatCSSC"), QStringLiteral("mnuFormatSubScript"),
        QStringLiteral("mnuFormatSuperScript"), QStringLiteral("mnuFormatNoScript"),
        QStringLiteral("mnuPopFont"),
    };
    return names;
}

void FormatCommands::connectActions(MainActions &actions)
{
    Q_UNUSED(actions)
}
