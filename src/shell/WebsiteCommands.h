#pragma once

#include <QObject>
#include <QStringList>

class MainActions;
class frmMain;

// The "Web&site" menu's commands, the news sites shown in the active
// document window's web view, and the toolbar's Web button, which shows the
// document's own file there.
// Each handler acts on the main window's active document window.
class WebsiteCommands : public QObject
{
    Q_OBJECT
public:
    explicit WebsiteCommands(frmMain &window);

    // Connects the entries whose commands are part of the program.
    void connectActions(MainActions &actions);

    // The entries of "Web&site" whose commands are not part of the program
    // yet: they stay disabled, and leave this list as their handlers come.
    static const QStringList &notYetAvailable();

private:
    frmMain &m_window;
};
