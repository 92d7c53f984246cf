#pragma once

#include "EditableText.h"

#include <QList>
#include <QString>
#include <functional>

class Clipboard;
class QWidget;
class RichTextBox;

// What the edit and format commands need of the window that holds the
// documents: the text box whose selection they work on, the clipboard,
// and the undo engine's steps. frmMain implements it.
class EditingHost
{
public:
    virtual ~EditingHost() = default;

    virtual QWidget *commandWindow() = 0;
    // The text box of the document window in front, or null; the second
    // makes a window first when there is none.
    virtual RichTextBox *activeTextBox() const = 0;
    virtual RichTextBox *textBoxInFront() = 0;
    virtual Clipboard *clipboard() const = 0;
    // A command's edit of box, as one undo step when the engine serves it.
    virtual void recordEdit(RichTextBox &box, const std::function<void(EditableText &)> &edit) = 0;
    // text in place of the selection, resp. of each range, undoably.
    virtual void insertUndoableText(RichTextBox *box, const QString &text) = 0;
    virtual void replaceUndoableRanges(RichTextBox *box, const QList<EditableText::Range> &ranges,
                                       const QString &text) = 0;
};
