/*
 * Turns a toolbar key into a trigger of the action registered under that key, so a button runs
 * whatever its action is connected to. The Web action is the one connected here: its slot takes
 * the active document, switches its view, sends its browser to the saved file and reports in the
 * status bar. Messages pass through one function that prefers an installed presenter to a modal
 * box.
 */
#include "ToolbarCommands.h"

#include "CommandsByName.h"
#include "MainActions.h"
#include "MainMenus.h"
#include "PanelStatusBar.h"
#include "WebBrowser.h"
#include "frmDocument.h"
#include "frmMain.h"

#include <QAction>
#include <QMessageBox>
#include <QUrl>

ToolbarCommands::ToolbarCommands(frmMain &window)
    : QObject(&window)
    , m_window(window)
{
}

void ToolbarCommands::connectActions(MainActions &actions)
{
    connect(actions.action(QStringLiteral("Web")), &QAction::triggered, this, &ToolbarCommands::Web_Click);
}

void ToolbarCommands::tbToolBar_ButtonClick(const QString &key)
{
    if (!MainMenus::toolBarButtons().contains(key))
        return;
    QAction *button = m_window.actions().action(key);
    // The action's own state decides: a click does nothing while the action is disabled.
    if (button && !button->isSeparator() && button->isEnabled())
        button->trigger();
}

void ToolbarCommands::Web_Click()
{
    frmDocument *doc = m_window.activeDocument();
    // A document has a file once its caption is the file's path; that is
    // what the browser is shown, as it was last saved.
    if (!doc || !doc->hasFile()) {
        showMessage(QStringLiteral("You should save your file first"));
        return;
    }
    // Read once, so that the browser's address and the status text name the same path.
    const QString caption = doc->windowTitle();
    doc->setView_status(2);
    if (WebBrowser *browser = doc->WebBrowser1())
        browser->Navigate(QUrl::fromLocalFile(caption).toString());
    if (PanelStatusBar *status = m_window.sbStatusBar())
        status->setStatusText(QStringLiteral("Website starten ") + caption);
    CommandsByName::invoke(doc, "control_pos2");
}

void ToolbarCommands::showMessage(const QString &text)
{
    if (m_present) {
        m_present(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vorlesa"), text, QMessageBox::Ok, &m_window);
    box.exec();
}
