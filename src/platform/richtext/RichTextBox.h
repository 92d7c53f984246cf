#pragma once

#include "EditableText.h"
#include "LineBreakTable.h"

#include <QPoint>
#include <QPointer>
#include <QTextEdit>

class PendingCharFormats;
class QTextDocument;
class QTimer;

// The document window's rich text box over QTextEdit. Offsets and lengths
// count UTF-16 code units of the plain text in which every line break is the
// two characters "\r\n"; they convert to document positions in O(log n), so
// highlighting a word costs the same at the end of a long document as at its
// start. Setters that get a value outside the text refuse it and return
// false, leaving the box as it was.
// QTextEdit's own undo is off: the undo engine, handed the box's keys
// through setKeyHandler, keeps the history.
class RichTextBox : public QTextEdit, public EditableText
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget *parent = nullptr);
    ~RichTextBox() override;

    int SelStart() const;
    bool setSelStart(int offset);      // collapses the selection to a caret
    int SelLength() const;
    bool setSelLength(int length);     // extends from SelStart
    QString SelText() const;           // "\r\n" line breaks
    void setSelText(const QString &text);
    // In one edit: the document is laid out once, not after each range.
    QStringList replaceRanges(const QList<Range> &ranges, const QString &text) override;
    // The text of [offset, offset + length), counted as SelStart counts,
    // with "\r\n" line breaks: a part of a long text without copying all of it.
    QString TextRange(int offset, int length) const;

    // The selection as rich text (RTF). Setting it replaces the selection:
    // rich text by its formatted content, any other text as plain text,
    // "" by nothing.
    QString SelRTF() const;
    void setSelRTF(const QString &rtf);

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
    // QTextEdit's, with the long paragraphs' layouts kept from the start.
    void setDocument(QTextDocument *document);
    // Readies a document made on another thread for setDocument, on that
    // thread: what the box would read of it on the interface thread.
    // lineSeparators false: no block holds a line separator (U+2028).
    static void prepareDocument(QTextDocument &document, bool lineSeparators = true);
    // A plain text of at least this many characters is laid out as far as
    // it is shown (LazyTextLayout), not whole.
    static constexpr int LazyLayoutChars = 1 << 20;
    // Character formats the document still has pending (PendingCharFormats)
    // are set in slices of this many milliseconds once the box has painted
    // it, the interface answering in between.
    static constexpr int FormatSliceMs = 10;
    // Sets them all now. The box's own edits do so first; so must every
    // command that changes the document or needs it whole.
    void completeFormats();

    // EditableText, beside the members above.
    QObject *textObject() override { return this; }
    int firstVisibleLine() const override;
    int lineCount() const override;
    void scroll(Scroll step) override;
    void copySelection() override;
    void pasteClipboard() override;
    void takeFocus() override;
    // While a handler is set, a key changes the text only by the text the
    // handler was told it puts in; other editing keys are dropped.
    void setKeyHandler(TextKeyHandler *handler) override { m_keyHandler = handler; }
    TextKeyHandler *keyHandler() const override { return m_keyHandler; }

signals:
    void Change();
    void SelChange();
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);

protected:
    // Copy and drag carry rich text (text/rtf, application/rtf) beside
    // Qt's own formats; paste and drop take it, before HTML.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // setPlainText, wrapping a text with an overlong run of characters
    // without a blank anywhere, every other text at word boundaries.
    void setPlainTextWrapped(const QString &text);
    // Lays out a text whose layout waited for the box's first paint.
    void releaseHeldLayout();
    // The document's font with or without its optional shaping, as
    // m_unshaped says.
    void applyShaping();
    const LineBreakTable &breaks() const;
    void attachDocument();
    void useLazyLayout(QTextDocument &document, bool lazy);
    void keepViewAbove(qreal oldBottom, qreal delta);
    void watchPendingFormats();
    void applyFormatSlice();
    // The line at the view's top stays there while formats are set.
    void holdPlace();
    void restorePlace();
    void onContentsChange(int from, int removed, int added);
    static void keepLongBlockLayouts(const QTextDocument &document, int from, int to);
    void onCursorMoved();
    void applySelectionPalette();
    void select(int anchor, int position);
    void revealStart(const QTextCursor &selection);
    void applyPendingCaret() const;
    // Ctrl+Tab and Ctrl+Shift+Tab: the focus moves on, true.
    bool leavesByKey(const QKeyEvent &key);

    mutable LineBreakTable m_breaks;
    mutable int m_pendingCaret = -1;   // document position set by setSelStart
    bool m_applyPosted = false;
    bool m_selecting = false;
    // Guarded: a document replaced by setDocument may be deleted with it.
    mutable QPointer<QTextDocument> m_trackedDocument;
    bool m_hideSelection = false;
    bool m_shownOnce = false;
    int m_unsizedMargin = -1;   // see setRightMargin
    bool m_layoutHeld = false;  // see setPlainTextWrapped
    bool m_heldLayoutPosted = false;
    bool m_unshaped = false;    // see setPlainTextWrapped
    bool m_applyingPalette = false;
    qreal m_viewShift = 0;      // see keepViewAbove
    int m_lastAnchor = 0;
    int m_lastPosition = 0;
    TextKeyHandler *m_keyHandler = nullptr;
    QPointer<PendingCharFormats> m_pendingFormats;
    QTimer *m_formatTimer = nullptr;
    bool m_formatsWaitForPaint = false;
    int m_heldBlock = -1;
    qreal m_heldOffset = 0;
    // The first shown line of every block, and the count of all at the end;
    // read once for a run of scroll steps, made again after a change or at
    // another wrap width.
    const QVector<int> &shownLineStarts() const;
    quint64 m_changeCount = 0;
    mutable QVector<int> m_lineStarts;
    mutable quint64 m_lineStartsChange = 0;
    mutable qreal m_lineStartsWidth = -1;
    mutable qreal m_lineStartsHeight = -1;
};
