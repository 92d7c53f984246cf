#include "EditCommands.h"

#include "MainActions.h"
#include "frmMain.h"

EditCommands::EditCommands(frmMain &window)
    : QObject(&window)
    , m_window(window)
{
}

const QStringList &EditCommands::notYetAvailable()
{
    static const QStringList names{
        QStringLiteral("mnuEditCut"), QStringLiteral("mnuEditCopy"), QStringLiteral("mnuEditPaste"),
        QStringLiteral("mnuEditSelectAll"), QStringLiteral("mnuEditFind"),
        QStringLiteral("mnuPopCut"), QStringLiteral("mnuPopCopy"), QStringLiteral("mnuPopPaste"),
        QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
    };
    return names;
}

void EditCommands::connectActions(MainActions &actions)
{
    Q_UNUSED(actions)
}
