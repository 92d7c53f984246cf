#pragma once

#include <QPoint>
#include <QString>

class DocumentChangeMarks;
class PanelStatusBar;
class QWidget;
class Skin;

// What a document window needs of the main window that holds it. frmMain
// implements it; document window tests use a recording fake.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    // The status bar: panel 1 ("Text") for messages, 2 the voice, 3 the rate.
    virtual PanelStatusBar *statusPanels() = 0;
    virtual DocumentChangeMarks &changeMarks() = 0;

    // Recompute the menu state, resp. show the caret's line number.
    virtual void setMenu() = 0;
    virtual void ShowLineNumber() = 0;

    // The reading surfaces outside the document window follow its reading
    // state: Kontrolle, context and tray menu entries, the control bar.
    virtual void showReadingState(bool speaking, bool paused) = 0;

    // The tray entry "Aus Zwischenanlage vorlesen" follows the window's
    // "Read Clipboard Automatically" box (disabled while it is checked).
    virtual void showAutoReadClipboard(bool checked) = 0;

    // Toolbars and menus of a view: 1 = text view, 2 = web view.
    virtual void showViewSurfaces(int viewStatus) = 0;

    // The text box's context menu, popped up at a global position.
    virtual void popUpContextMenu(const QPoint &globalPos) = 0;

    // Opens a file with the program associated with its type, reporting a
    // failure in a message box (the voice sample button uses it).
    virtual void helpdoc(const QString &file) = 0;

    // The skin the host has read, for its document windows to wear; null
    // when it has none, and the window reads the skin file itself.
    virtual const Skin *skin() const { return nullptr; }

    // A document window's text was replaced by a file's (a load, a
    // conversion): its undo history starts afresh.
    virtual void textReplaced(QWidget *document) { Q_UNUSED(document) }

    // Asked when a document window is about to close: whether it may (the
    // save question for unsaved changes is the host's). True by default.
    virtual bool confirmClose(QWidget *document)
    {
        Q_UNUSED(document)
        return true;
    }
};
