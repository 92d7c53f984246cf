#pragma once

#include <QString>

class EditableText;

// A key as the handler of an editable text sees it.
struct TextKey
{
    // Windows virtual-key numbering (letters are their capitals, Enter 13,
    // Tab 9, Insert 45, Delete 46, keypad digits 96 to 105). A key-down
    // handler that sets it to 0 cancels the key: the box does not act on it.
    int KeyCode = 0;
    // Shift 1, Ctrl 2, Alt 4, added together.
    int Shift = 0;
    // What the box puts in at the selection when it acts on the key: the
    // character really typed (layout, Shift and AltGr applied), "\r\n" for
    // Enter, "" for a key that puts nothing in (arrows, dead keys, F keys).
    QString text;
};

// Receives the key events of the box it is handed to, before the box acts
// on them.
class TextKeyHandler
{
public:
    virtual void KeyDown(EditableText &box, TextKey &key) = 0;
    virtual void KeyUp(EditableText &box, TextKey &key) = 0;
    // An input method or a compose sequence is about to put text in place
    // of the selection.
    virtual void TextInput(EditableText &box, const QString &text) = 0;
    // The box is going; no call reaches it from here on.
    virtual void TextGone(EditableText &box) = 0;

protected:
    ~TextKeyHandler() = default;
};
