#include "WebsiteCommands.h"

#include "CommandsByName.h"
#include "MainActions.h"
#include "MainMenus.h"
#include "PanelStatusBar.h"
#include "SiteTable.h"
#include "WebBrowser.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QAction>
#include <QComboBox>

WebsiteCommands::WebsiteCommands(frmMain &window)
    : QObject(&window)
    , m_window(window)
{
}

void WebsiteCommands::connectActions(MainActions &actions)
{
    for (const SiteTable::Site &site : SiteTable::sites()) {
        const QString entry = site.entry;
        connect(actions.action(entry), &QAction::triggered, this, [this, entry] { showSite(entry); });
    }
    const QStringList &buttons = MainMenus::webToolBarButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        const int position = i + 1;
        connect(actions.action(buttons.at(i)), &QAction::triggered, this,
                [this, position] { Toolbar2_ButtonClick(position); });
    }
}

void WebsiteCommands::showStatus(const QString &text)
{
    if (PanelStatusBar *bar = m_window.sbStatusBar())
        bar->setStatusText(text);
}

void WebsiteCommands::showSite(const QString &entry)
{
    const SiteTable::Site *site = SiteTable::find(entry);
    frmDocument *doc = m_window.activeDocument();
    if (!site || !doc)
        return;
    doc->setProperty("view_status", 2);
    CommandsByName::invoke(doc, "control_pos2");
    doc->WebBrowser1()->Navigate(site->page);
    showStatus(SiteTable::statusText(*site));
}

void WebsiteCommands::Toolbar2_ButtonClick(int position)
{
    frmDocument *doc = m_window.activeDocument();
    if (!doc)
        return;
    WebBrowser *browser = doc->WebBrowser1();
    // Back and Forward name the address current now: the page they go to
    // is only loading. Its completion shows the new address.
    switch (position) {
    case 1:
        browser->GoBack();
        doc->Combo1()->setEditText(browser->LocationURL());
        showStatus(QStringLiteral("Openning Website") + browser->LocationURL());
        break;
    case 2:
        browser->GoForward();
        doc->Combo1()->setEditText(browser->LocationURL());
        showStatus(QStringLiteral("Openning Website") + browser->LocationURL());
        break;
    case 3:
        browser->Stop();
        showStatus(QStringLiteral("Stopped"));
        break;
    case 5:
        browser->Refresh();
        showStatus(QStringLiteral("Refreshing..."));
        break;
    case 6:
        browser->GoSearch();
        showStatus(QStringLiteral("Going Searching Website"));
        break;
    default:
        break;
    }
}
