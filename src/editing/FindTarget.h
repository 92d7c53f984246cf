#pragma once

#include <QString>

// What the find dialog needs of the active document's text box. Offsets
// count the box's characters; a replacement goes through the undo engine so
// that it is one undoable step.
class FindTarget
{
public:
    // Bits of the find options.
    enum Option { WholeWord = 2, MatchCase = 4 };

    virtual ~FindTarget() = default;

    // Searches forward from start to the end of the text, never wrapping.
    // On a match selects it and returns its offset; otherwise -1.
    virtual int find(const QString &text, int start, int options) = 0;
    virtual int selStart() const = 0;
    virtual int selLength() const = 0;
    virtual QString selText() const = 0;
    // Puts text in place of the selection as one undo step.
    virtual void insertText(const QString &text) = 0;
    virtual void focusBox() = 0;
    // Replaces every match from the start of the text on, each its own undo
    // step; the count. By default match by match through find and insertText.
    virtual qint64 replaceAll(const QString &text, const QString &replacement, int options)
    {
        qint64 count = 0;
        int start = 0;
        while (find(text, start, options) >= 0) {
            ++count;
            insertText(replacement);
            start = selStart() + selLength();
        }
        return count;
    }
};
