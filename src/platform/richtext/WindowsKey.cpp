/*
 * Turns a Qt key event into a Windows virtual-key number by trying ranges and tables in turn.
 * Digits, letters and function keys are worked out by arithmetic and the named keys come from a
 * hash table. The keypad operators have to be tried before the punctuation table, which holds
 * other codes for the same characters. A key that no step knows comes out as 255. The modifier
 * flags are packed separately into a small sum of bits.
 */
#include "WindowsKey.h"

#include <QHash>
#include <QKeyEvent>

namespace {

constexpr int NoCode = 255;

// Qt reports the character a key gives, so Shift changes the key value, while a Windows code names
// the key itself. Both characters of a US key therefore share a code: ";" and ":" both give 186,
// and "!" gives the code of "1".
int punctuationCode(int key)
{
    // The US layout's places of the punctuation keys (VK_OEM_*); the engine
    // compares none of them, but none may pass for another key's code.
    switch (key) {
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    // Shifted digits of the US layout.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return NoCode;
    }
}

} // namespace

int WindowsKey::code(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // Qt numbers digits and capitals as ASCII does, which is also the Windows numbering, so they
    // pass through: 7 gives 55, but on the keypad 96 + 7 = 103.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Qt sends Backtab for Shift+Tab, so it shares code 9 with Tab; the Shift shows up in
    // shiftState instead.
    static const QHash<int, int> named = {
        {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},   {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},       {Qt::Key_AltGr, 18},    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},       {Qt::Key_Home, 36},     {Qt::Key_Left, 37},     {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},     {Qt::Key_Down, 40},     {Qt::Key_Print, 44},    {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},    {Qt::Key_Help, 47},     {Qt::Key_Meta, 91},     {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145},
    };
    if (const auto it = named.constFind(key); it != named.constEnd())
        return *it;
    // Keypad "+" is 107 here; without this step it would fall through to 187, and keypad "*" to
    // the code of "8".
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    return punctuationCode(key);
}

int WindowsKey::shiftState(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}
