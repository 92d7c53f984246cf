#pragma once

#include <Qt>

class QKeyEvent;

// Qt's keys in Windows virtual-key numbering, as the box's key handler
// compares them.
class WindowsKey
{
public:
    // The virtual-key code; 255 for a key without one (never 0, which
    // cancels a key).
    static int code(const QKeyEvent &event);
    // Shift 1, Ctrl 2, Alt 4; AltGr, Meta and the keypad flag count as none.
    static int shiftState(Qt::KeyboardModifiers modifiers);
};
