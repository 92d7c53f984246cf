#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The rule behind setMenu: which menu entries and toolbar buttons are
// enabled (and which tray entries shown) for the state of the documents,
// the view in front, the reading and the clipboard. The one place that
// decides them; plain data in, plain data out, so the rule is checked
// without a window.
class MenuStateRule
{
public:
    struct Input
    {
        int documentCount = 0;
        // Whether the active document window's text box has a selection;
        // empty when it cannot be read (no active window), which leaves
        // the cut and copy entries as they are.
        std::optional<bool> hasSelection;
        bool clipboardHasText = false;
        // The view the window in front shows last: 1 the text, 2 the web
        // view. The Insert, Edit, Format and Window menus and File > Save
        // serve the text view.
        int view = 1;
        // The reading of the window in front: Pause and Stop serve a
        // reading; the tray offers Pause, or Resume while paused.
        bool speaking = false;
        bool paused = false;
        // The window's "Read Clipboard Automatically" box: while checked,
        // the tray's "Aus Zwischenanlage vorlesen" has nothing to add.
        bool autoReadClipboard = false;
    };

    struct Result
    {
        // (entry or menu name, enabled), in the order the rule sets them.
        QList<QPair<QString, bool>> entries;
        // (toolbar button key, enabled).
        QList<QPair<QString, bool>> toolbarButtons;
        // (entry name, visible).
        QList<QPair<QString, bool>> visibility;

        // The state the rule gives an entry; empty when it leaves it alone.
        std::optional<bool> stateOf(const QString &name) const;
    };

    static Result apply(const Input &input);

    // The toolbar buttons that follow the open state, by key: Save, Print,
    // Copy, Paste and the separators after Print and Paste. New, Open, Cut
    // and Web are left alone.
    static const QStringList &toolbarKeys();
};
