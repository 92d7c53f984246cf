#pragma once

#include <QObject>
#include <QStringList>

class MainActions;
class frmDocument;
class DocumentInFront;

// The "Web&site" menu's commands, the news sites shown in the active
// document window's web view, and the web toolbar's buttons.
// Each handler acts on the main window's active document window; without
// one it does nothing.
class WebsiteCommands : public QObject
{
    Q_OBJECT
public:
    explicit WebsiteCommands(DocumentInFront &window, QObject *parent = nullptr);

    // Connects the entries of this menu.
    void connectActions(MainActions &actions);


public slots:
    // A site entry by its name ("mnuBBC"): the active window shows the web
    // view and goes to the site's page.
    void showSite(const QString &entry);
    // A web toolbar button by its position, from 1; a position without a
    // command (the separator) does nothing.
    void Toolbar2_ButtonClick(int position);

private:
    void showStatus(const QString &text);

    DocumentInFront &m_window;
};
