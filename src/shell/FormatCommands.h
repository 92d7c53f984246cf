#pragma once

#include <QObject>
#include <QStringList>

class MainActions;
class frmMain;

// The "&Format" menu's commands and the context menu's "Schrift": the
// font dialog (which stores the base font), bullets, changing case and the
// scripts.
// Each handler acts on the main window's active document window.
class FormatCommands : public QObject
{
    Q_OBJECT
public:
    explicit FormatCommands(frmMain &window);

    // Connects the entries whose commands are part of the program.
    void connectActions(MainActions &actions);

    // The entries of "&Format" whose commands are not part of the program
    // yet: they stay disabled, and leave this list as their handlers come.
    static const QStringList &notYetAvailable();

private:
    frmMain &m_window;
};
