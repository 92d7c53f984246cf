/*
 * Carries out cut, copy, paste, select all and find on the text box that the host window names at
 * the moment of each command, so no box is remembered between clicks. Menu, context menu and
 * toolbar actions are wired by name to shared slots. Cut and paste change the text through the
 * host's recordEdit, and the find dialog's replacements go through its undoable calls. The find
 * dialog is held by a guarded pointer, which is null again once the dialog is deleted.
 */
#include "EditCommands.h"

#include "BoxFindTarget.h"
#include "Clipboard.h"
#include "MainActions.h"
#include "RichTextBox.h"
#include "frmFind.h"
#include "EditingHost.h"

#include <QAction>

#include <memory>

EditCommands::EditCommands(EditingHost &host, QObject *parent)
    : QObject(parent)
    , m_window(host)
{
}

void EditCommands::connectActions(MainActions &actions)
{
    auto on = [this, &actions](const char *name, void (EditCommands::*handler)()) {
        connect(actions.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuEditCut", &EditCommands::mnuEditCut_Click);
    on("mnuPopCut", &EditCommands::mnuEditCut_Click);
    on("Cut", &EditCommands::mnuEditCut_Click);
    on("mnuEditCopy", &EditCommands::mnuEditCopy_Click);
    on("mnuPopCopy", &EditCommands::mnuEditCopy_Click);
    on("Copy", &EditCommands::mnuEditCopy_Click);
    on("mnuEditPaste", &EditCommands::mnuEditPaste_Click);
    on("mnuPopPaste", &EditCommands::mnuEditPaste_Click);
    on("Paste", &EditCommands::mnuEditPaste_Click);
    on("mnuEditSelectAll", &EditCommands::mnuEditSelectAll_Click);
    on("mnuEditFind", &EditCommands::mnuEditFind_Click);
}

frmFind *EditCommands::findDialog() const
{
    return m_find;
}

RichTextBox *EditCommands::activeBox() const
{
    return m_window.activeTextBox();
}

void EditCommands::mnuEditCut_Click()
{
    RichTextBox *box = activeBox();
    if (!box)
        return;
    // The selection goes only once the clipboard holds it.
    if (m_window.clipboard()->setText(box->SelText()))
        m_window.recordEdit(*box, [](EditableText &b) { b.setSelText(QString()); });
}

void EditCommands::mnuEditCopy_Click()
{
    if (RichTextBox *box = activeBox())
        (void)m_window.clipboard()->setText(box->SelText());
}

void EditCommands::mnuEditPaste_Click()
{
    if (RichTextBox *box = activeBox()) {
        const QString text = m_window.clipboard()->text();
        // The edit holds text by reference, so recordEdit has to run it before it returns.
        m_window.recordEdit(*box, [&text](EditableText &b) { b.setSelRTF(text); });
    }
}

void EditCommands::mnuEditSelectAll_Click()
{
    // Unlike the other commands, this asks for textBoxInFront, which makes a window first when
    // there is none.
    RichTextBox *box = m_window.textBoxInFront();
    if (!box)
        return;
    box->setSelStart(0);
    box->setSelLength(box->TextLength());
}

void EditCommands::unloadFindDialog()
{
    if (!m_find)
        return;
    m_find->close();
    // If closing has already deleted the dialog, m_find is null here and the delete does nothing.
    delete m_find.data();
}

void EditCommands::mnuEditFind_Click()
{
    if (m_find) {
        m_find->raise();
        m_find->activateWindow();
        return;
    }
    // Each click asks anew for the active window's box, so the dialog
    // follows the user from window to window.
    auto target = std::make_shared<std::unique_ptr<BoxFindTarget>>();
    // The callback shares ownership of target, so the raw pointer it returns outlives the call. It
    // stays valid until a later call finds a box and replaces the target, or the callback itself
    // is destroyed.
    m_find = new frmFind([this, target]() -> FindTarget * {
        RichTextBox *box = activeBox();
        if (!box)
            return nullptr;
        *target = std::make_unique<BoxFindTarget>(
            box, [this, box](const QString &text) { m_window.insertUndoableText(box, text); },
            [this, box](const QList<EditableText::Range> &ranges, const QString &text) {
                m_window.replaceUndoableRanges(box, ranges, text);
            });
        return target->get();
    }, m_window.commandWindow());
    m_find->show();
}
