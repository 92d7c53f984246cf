#pragma once

#include "DocumentInFront.h"

class DocumentTable;

// What the file commands need of the window that holds the documents: its
// document windows (in front, by slot, made and closed), the menu state,
// the undo engine's binding, the status bar, and the window itself, which
// parents the dialogs. frmMain implements it; a test may stand in.
class FileCommandsHost : public DocumentInFront
{
public:
    // commandWindow(): Exit closes it.
    virtual frmDocument *document(int slot) const = 0;
    // The slot of the window in front; when there is none, one is made
    // first. 0 when none can be made.
    virtual int ActiveDocumentIndex() = 0;
    virtual DocumentTable &documents() = 0;
    // A new document window in a slot, in front; closing one through its
    // closing steps (false when it stays open).
    virtual frmDocument *createDocumentWindow(int slot) = 0;
    virtual bool closeDocumentWindow(frmDocument *document) = 0;
    virtual void bringToFront(frmDocument *document) = 0;
    // A new document's undo history starts empty.
    virtual void bindUndoEngine(frmDocument *document) = 0;
    virtual void setMenu() = 0;
};
