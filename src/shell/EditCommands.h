#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class MainActions;
class RichTextBox;
class frmFind;
class EditingHost;

// The "&Bearbeiten" menu's commands, with the context menu's and the toolbar's
// cut, copy and paste: the clipboard editing, selecting all, and find and
// replace.
// Each handler acts on the main window's active document window. None of
// them records an undo step; the box's own keys and InsertText do.
class EditCommands : public QObject
{
    Q_OBJECT
public:
    explicit EditCommands(EditingHost &host, QObject *parent = nullptr);

    void connectActions(MainActions &actions);

    // The find dialog while it is loaded, else null.
    frmFind *findDialog() const;
    // Closes and unloads the find dialog, where loaded.
    void unloadFindDialog();

public slots:
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuEditSelectAll_Click();
    void mnuEditFind_Click();

private:
    RichTextBox *activeBox() const;

    EditingHost &m_window;
    QPointer<frmFind> m_find;
};
