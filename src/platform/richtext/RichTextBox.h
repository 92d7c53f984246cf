#pragma once

#include "LineBreakTable.h"

#include <QPoint>
#include <QTextEdit>

class QTextDocument;

// The document window's rich text box over QTextEdit. Offsets and lengths
// count UTF-16 code units of the plain text in which every line break is the
// two characters "\r\n"; they convert to document positions in O(log n), so
// highlighting a word costs the same at the end of a long document as at its
// start. Setters that get a value outside the text refuse it and return
// false, leaving the box as it was.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget *parent = nullptr);

    int SelStart() const;
    bool setSelStart(int offset);      // collapses the selection to a caret
    int SelLength() const;
    bool setSelLength(int length);     // extends from SelStart
    QString SelText() const;           // "\r\n" line breaks
    void setSelText(const QString &text);

    QString Text() const;              // plain, "\r\n" line breaks
    void setText(const QString &text); // plain
    int TextLength() const;

    // Zero-based line (paragraph) of the character at offset; -1 when the
    // offset lies outside the text.
    int GetLineFromChar(int offset) const;

    // Wrap width in pixels; 0 wraps at the widget's edge. Negative widths
    // are refused.
    void setRightMargin(int pixels);
    int RightMargin() const;

    // false keeps the selection visible while another control has the focus.
    void setHideSelection(bool hide);
    bool HideSelection() const { return m_hideSelection; }

    // The coordinates behind the properties above, for find and highlighting.
    int offsetFromPosition(int position) const;
    int positionFromOffset(int offset,
                           LineBreakTable::Rounding rounding = LineBreakTable::Rounding::Down) const;
    // Plain text with the document's separators written as "\r\n".
    static QString toCrLf(const QString &raw);

    // setSelStart leaves the caret to be put down by the following
    // setSelLength or the next event. These two, like every member here,
    // see it in place; code reaching QTextEdit's cursor through a QTextEdit
    // pointer should use SelStart/SelLength instead.
    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor &cursor);

signals:
    void Change();
    void SelChange();
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const LineBreakTable &breaks() const;
    void attachDocument();
    void onContentsChange(int from, int removed, int added);
    void onCursorMoved();
    void applySelectionPalette();
    void select(int anchor, int position);
    void revealStart(const QTextCursor &selection);
    void applyPendingCaret() const;

    mutable LineBreakTable m_breaks;
    mutable int m_pendingCaret = -1;   // document position set by setSelStart
    bool m_applyPosted = false;
    bool m_selecting = false;
    mutable QTextDocument *m_trackedDocument = nullptr;
    bool m_hideSelection = false;
    bool m_shownOnce = false;
    int m_unsizedMargin = -1;   // see setRightMargin
    bool m_applyingPalette = false;
    int m_lastAnchor = 0;
    int m_lastPosition = 0;
};
