#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class TextKeyHandler;

// The editing side of a text box, as the undo engine drives it. Offsets
// and lengths count characters of the plain text in which a line break is
// the two characters "\r\n". A setter given a value outside the text
// refuses it and returns false.
class EditableText
{
public:
    virtual ~EditableText() = default;

    // The object standing for the box: its destruction ends every hold on it.
    virtual QObject *textObject() = 0;

    virtual int SelStart() const = 0;
    virtual bool setSelStart(int offset) = 0;   // collapses the selection
    virtual int SelLength() const = 0;
    virtual bool setSelLength(int length) = 0;  // extends from SelStart
    virtual QString SelText() const = 0;
    virtual void setSelText(const QString &text) = 0;
    // The selection as rich text (RTF). Setting it puts formatted content in
    // place of the selection; a text that is not RTF goes in as plain text,
    // "" removes the selection.
    virtual QString SelRTF() const = 0;
    virtual void setSelRTF(const QString &rtf) = 0;
    virtual QString Text() const = 0;
    struct Range
    {
        int start = 0;
        int length = 0;
    };
    // Puts text in place of each range (ascending, apart) and returns what
    // each held; the caret ends after the last. A box may do it in one
    // go; by default it goes range by range from the last, so that the
    // offsets of the ones before stay as given.
    virtual QStringList replaceRanges(const QList<Range> &ranges, const QString &text)
    {
        QStringList replaced;
        for (qsizetype i = ranges.size() - 1; i >= 0; --i) {
            setSelStart(ranges.at(i).start);
            setSelLength(ranges.at(i).length);
            replaced.prepend(SelText());
            setSelText(text);
        }
        setSelStart(endOfLastReplaced(ranges, int(text.size())));
        return replaced;
    }
    // Where the last of ranges ends once each holds a text of length replacement.
    static int endOfLastReplaced(const QList<Range> &ranges, int replacement)
    {
        qint64 shift = 0;
        qint64 end = 0;
        for (const Range &r : ranges) {
            end = r.start + shift + replacement;
            shift += replacement - r.length;
        }
        return int(end);
    }
    virtual int TextLength() const = 0;

    // Lines as shown, wrapped lines counted, from 0.
    virtual int firstVisibleLine() const = 0;
    virtual int lineCount() const = 0;
    enum class Scroll { LineUp, LineDown, PageUp, PageDown };
    virtual void scroll(Scroll step) = 0;

    // The box's own clipboard commands, formatting included.
    virtual void copySelection() = 0;
    virtual void pasteClipboard() = 0;
    virtual void takeFocus() = 0;

    // Where the box's key events go first; null for none.
    virtual void setKeyHandler(TextKeyHandler *handler) = 0;
    virtual TextKeyHandler *keyHandler() const = 0;
};
