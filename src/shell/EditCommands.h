#pragma once

#include <QObject>
#include <QStringList>

class MainActions;
class frmMain;

// The "&Bearbeiten" menu's commands, with the context menu's and the toolbar's
// cut, copy and paste: the clipboard editing, selecting all, and find and
// replace.
// Each handler acts on the main window's active document window.
class EditCommands : public QObject
{
    Q_OBJECT
public:
    explicit EditCommands(frmMain &window);

    // Connects the entries whose commands are part of the program.
    void connectActions(MainActions &actions);

    // The entries of "&Bearbeiten" whose commands are not part of the program
    // yet: they stay disabled, and leave this list as their handlers come.
    static const QStringList &notYetAvailable();

private:
    frmMain &m_window;
};
