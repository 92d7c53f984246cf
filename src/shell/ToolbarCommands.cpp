#include "ToolbarCommands.h"

#include "CommandsByName.h"
#include "DocumentPage.h"
#include "MainActions.h"
#include "MainMenus.h"
#include "PanelStatusBar.h"
#include "TextDocument.h"
#include "frmDocument.h"
#include "DocumentInFront.h"

#include <QAction>
#include <QMessageBox>
#include <optional>

ToolbarCommands::ToolbarCommands(DocumentInFront &window, MainActions &actions, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_actions(actions)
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
    QAction *button = m_actions.action(key);
    if (button && !button->isSeparator() && button->isEnabled())
        button->trigger();
}

void ToolbarCommands::Web_Click()
{
    frmDocument *doc = m_window.activeDocument();
    // A document has a file once its caption is the file's path; that is
    // what the browser is shown, as it was last saved.
    if (!doc || !doc->textDocument().hasFile()) {
        showMessage(QStringLiteral("You should save your file first"));
        return;
    }
    const QString caption = doc->textDocument().path();
    // Rich text the engine would only offer for download: the page is the
    // file as the text box reads it.
    std::optional<QString> page;
    if (DocumentPage::needsRendering(caption)) {
        QString error;
        page = DocumentPage::html(caption, &error);
        if (!page) {
            showMessage(error);
            return;
        }
    }
    doc->setView_status(2);
    if (!doc->showFileInWebView(caption, page))
        showMessage(tr("Das Dokument \"%1\" kann nicht in der Webansicht gezeigt werden: Für seine Seite "
                       "ist im temporären Ordner kein Platz.")
                        .arg(caption));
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
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vorlesa"), text, QMessageBox::Ok, m_window.commandWindow());
    box.exec();
}
