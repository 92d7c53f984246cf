#pragma once

#include <QObject>
#include <QStringList>

class MainActions;
class frmDocument;
class frmMain;

// The "&Datei" menu's commands and the toolbar's New button: new
// documents, loading a file into a new window, closing the active window
// and leaving the program. Each asks the document window to act; the main
// window keeps the table of windows.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    explicit FileCommands(frmMain &window);

    // Connects the entries and buttons whose commands live here.
    void connectActions(MainActions &actions);

    // The entries and buttons of this menu whose commands are not part of
    // the program yet: they stay disabled.
    static const QStringList &notYetAvailable();

public slots:
    // File > New: a new empty document window in the lowest free slot,
    // maximised and active. Null when all slots are taken.
    frmDocument *mnuFileNew_Click();
    // Opens a file as a document in a new window, captioned with its path.
    // False when the file could not be loaded (the new window then keeps
    // its "Document <slot>" caption) or its kind cannot be opened yet.
    bool LoadDocumentFile(const QString &path);
    // File > Close: closes the active document window; a cancelled close
    // leaves the window with its slot.
    void mnuFileClose_Click();
    // File > Exit: closes the main window after every document window.
    void mnuFileExit_Click();

private:
    frmMain &m_window;
};
