#pragma once

#include "EditableText.h"
#include "TextKeyHandler.h"
#include "clsUndoElement.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <set>
#include <memory>

class Clipboard;

// Multi-level undo and redo of a text box. It watches the box's keys,
// records each editing keystroke as a clsUndoElement, makes the removal,
// cut and paste edits itself so that it knows exactly what changed, and
// records text put in by commands through InsertText.
//
// The engine serves one box at a time, the one bound through setRichBox.
// Each box keeps its own history: binding another box sets the current
// one's stacks aside, and binding it again brings them back. A box met for
// the first time has no stacks and records nothing until Reset.
class clsUndo : public QObject, public TextKeyHandler
{
    Q_OBJECT
public:
    using Element = std::shared_ptr<clsUndoElement>;

    // A null clipboard makes the cut and paste steps skip their clipboard
    // statements.
    explicit clsUndo(Clipboard *clipboard, QObject *parent = nullptr);
    ~clsUndo() override;

    bool canUndo() const;
    bool canRedo() const;
    qint32 UndoCount() const;
    qint32 RedoCount() const;
    EditableText *RichBox() const;
    // From now on vNewValue's keys come here, and the previous box's no
    // longer do. The stacks are the new box's own; the caller resets.
    void setRichBox(EditableText *vNewValue);
    bool RichEditing() const { return m_richEditing; }
    void setRichEditing(bool vNewValue) { m_richEditing = vNewValue; }
    // Empty stacks, and recording on.
    void Reset();
    void Redo();
    void Undo();
    // While ignoring, edits still happen but no step is stored.
    void IgnoreChange(bool Ignore);
    void Cut();
    void Copy();
    void Paste();
    // Puts mText in place of the selection as one undoable step.
    void InsertText(const QString &mText, bool Update);
    // Puts mText in place of each range (box offsets, ascending, apart),
    // each its own step, as if replaced one after the other from the
    // first: Undo takes the last back first. The box makes it one edit.
    void ReplaceRanges(const QList<EditableText::Range> &ranges, const QString &mText);
    // Runs an edit of the bound box's selection that a command makes (a
    // cut, a paste, a change of case) and records it as one step, so that
    // the steps before it are still undone in their place. Undo gives back
    // the selection as it was, formatting included.
    void RecordEdit(const std::function<void(EditableText &)> &edit);
    void Delete();
    void UpdateStateChange();

    // Read-only views of the bound box's stacks, the top last.
    const QList<Element> &undoStack() const { return UndoStack; }
    const QList<Element> &redoStack() const { return RedoStack; }
    bool Recording() const { return m_recording; }
    bool TabPending() const { return m_tabPending; }

signals:
    void StateChanged();

private:
    // What a box keeps while another one is bound.
    struct History
    {
        bool stacksExist = false;
        QList<Element> undo;
        QList<Element> redo;
        bool recording = false;
        bool tabPending = false;
        Element tabRecord;
        int tabTextLength = 0;
        int tabSelLength = 0;
    };

    void PushUndo(const Element &record);
    void replay(QList<Element> &from, QList<Element> &to,
                const std::function<void(EditableText &, const clsUndoElement &)> &apply);
    void recordReplacement(const Element &R, const EditableText &b, qsizetype inserted, const QString &replaced,
                           const QString &redone);

    // TextKeyHandler: the bound box's events.
    void KeyDown(EditableText &box, TextKey &key) override;
    void KeyUp(EditableText &box, TextKey &key) override;
    void TextInput(EditableText &box, const QString &text) override;
    void TextGone(EditableText &box) override;

    void removalStep(const Element &R);
    void backspaceStep(const Element &R);
    void removeSelection(const Element &R);
    void cutStep(const Element &R);
    void pasteStep(const Element &R);
    void typingStep(const Element &R, const QString &typed);
    void tabStep(const Element &R);
    void completeTabStep();
    void selectAll();
    void selectToTop();
    void selectToBottom();
    static void ScrollToFirstVisibleLine(int line, EditableText *box);

    EditableText *box() const;
    History takeHistory();
    void restoreHistory(History history);
    void forget(QObject *boxObject);

    Clipboard *m_clipboard = nullptr;
    EditableText *MyRichTextBox = nullptr;
    QObject *m_boxObject = nullptr;
    QList<Element> UndoStack;
    QList<Element> RedoStack;
    bool m_stacksExist = false;
    bool m_recording = false;
    bool m_tabPending = false;
    bool m_richEditing = false;
    // The tab step waiting for its key-up, with the text length and the
    // selection it began with.
    Element m_tabRecord;
    int m_tabTextLength = 0;
    int m_tabSelLength = 0;
    // The histories of the boxes not bound now.
    std::map<QObject *, History> m_histories;
    // The boxes whose destruction is watched.
    std::set<QObject *> m_watched;
};
