#pragma once

#include <QString>
#include <QtGlobal>

// One undoable edit: what Undo puts back and what Redo puts in again, and
// where. Offsets count characters of the box's plain text ("\r\n" breaks).
class clsUndoElement
{
public:
    // Where the step applies: the selection start when the edit began.
    qint32 SelStart = 0;
    // Characters Undo selects at SelStart and replaces (what the step put
    // in); unused when Action is set.
    qint32 SelUndoLength = 0;
    // Characters Redo selects at SelStart and replaces (what it took away).
    qint32 SelRedoLength = 0;
    // What Undo writes over its selection, as rich text.
    QString SelUndoText;
    // What Redo writes over its selection: rich text with RichEditing set,
    // else plain text.
    QString SelRedoText;
    // Caret offsets set after Undo, resp. Redo; -1 leaves the caret where
    // the replacement put it.
    qint32 UndoTabPosition = -1;
    qint32 RedoTabPosition = -1;
    // True (-1) marks a removal (Delete, Backspace, cut): Undo then inserts
    // SelUndoText without selecting anything. False (0) otherwise.
    qint16 Action = 0;
};
