#pragma once

class PanelStatusBar;
class QWidget;
class frmDocument;

// What a menu's commands need of the window that holds the documents when
// they act on the one in front: that window, the status bar, and the
// window itself, which parents their dialogs and messages.
class DocumentInFront
{
public:
    virtual ~DocumentInFront() = default;

    virtual QWidget *commandWindow() = 0;
    // The document window in front, or null.
    virtual frmDocument *activeDocument() const = 0;
    virtual PanelStatusBar *sbStatusBar() const = 0;
};
