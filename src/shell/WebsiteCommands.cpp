#include "WebsiteCommands.h"

#include "MainActions.h"
#include "frmMain.h"

WebsiteCommands::WebsiteCommands(frmMain &window)
    : QObject(&window)
    , m_window(window)
{
}

const QStringList &WebsiteCommands::notYetAvailable()
{
    static const QStringList names{
        QStringLiteral("munTIME"), QStringLiteral("mnuESPN"), QStringLiteral("mnuCNET"), QStringLiteral("mnuABC"),
        QStringLiteral("mnuReuters"), QStringLiteral("mnuMSNBC"), QStringLiteral("mnuYahoo"),
        QStringLiteral("mnuBBC"), QStringLiteral("mnuCNN"), QStringLiteral("mnuVOA"), QStringLiteral("munGoogle"),
    };
    return names;
}

void WebsiteCommands::connectActions(MainActions &actions)
{
    Q_UNUSED(actions)
}
