/*
 * Routes the site menu's and web toolbar's actions to the active document window, then reports the
 * step on the status bar. connectActions binds an entry name or a position to each action, so two
 * handlers serve them all. It has to run once only, since a second call would make every trigger
 * act twice. The document is looked up anew at each trigger, so commands follow a change of
 * window.
 */
#include "WebsiteCommands.h"

#include "CommandsByName.h"
#include "MainActions.h"
#include "MainMenus.h"
#include "PanelStatusBar.h"
#include "SiteTable.h"
#include "frmDocument.h"
#include "DocumentInFront.h"

#include <QAction>
#include <QComboBox>

WebsiteCommands::WebsiteCommands(DocumentInFront &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

void WebsiteCommands::connectActions(MainActions &actions)
{
    for (const SiteTable::Site &site : SiteTable::sites()) {
        // Copied, and captured by value, because the lambda runs long after this loop has ended.
        const QString entry = site.entry;
        connect(actions.action(entry), &QAction::triggered, this, [this, entry] { showSite(entry); });
    }
    const QStringList &buttons = MainMenus::webToolBarButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        // Index 0 becomes position 1, the numbering of the switch in Toolbar2_ButtonClick, where 4
        // has no case.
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
    // An unknown entry leaves both the view and the status text as they were.
    const SiteTable::Site *site = SiteTable::find(entry);
    frmDocument *doc = m_window.activeDocument();
    if (!site || !doc)
        return;
    doc->showInWebView(site->page);
    showStatus(SiteTable::statusText(*site));
}

void WebsiteCommands::Toolbar2_ButtonClick(int position)
{
    frmDocument *doc = m_window.activeDocument();
    if (!doc)
        return;
    // Back and Forward name the address current now: the page they go to
    // is only loading. Its completion shows the new address.
    switch (position) {
    case 1:
        doc->webGoBack();
        showStatus(QStringLiteral("Openning Website") + doc->webLocation());
        break;
    case 2:
        doc->webGoForward();
        showStatus(QStringLiteral("Openning Website") + doc->webLocation());
        break;
    case 3:
        doc->webStop();
        showStatus(QStringLiteral("Stopped"));
        break;
    case 5:
        doc->webRefresh();
        showStatus(QStringLiteral("Refreshing..."));
        break;
    case 6:
        doc->webSearch();
        showStatus(QStringLiteral("Going Searching Website"));
        break;
    default:
        break;
    }
}
