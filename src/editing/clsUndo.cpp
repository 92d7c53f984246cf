#include "clsUndo.h"

#include "Clipboard.h"
#include "RtfReader.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Modifier states, compared exactly.
constexpr int NoModifier = 0;
constexpr int ShiftOnly = 1;
constexpr int CtrlOnly = 2;
constexpr int CtrlShift = 3;
constexpr int AltOnly = 4;

constexpr int KeyBackspace = 8;
constexpr int KeyTab = 9;
constexpr int KeyInsert = 45;
constexpr int KeyDelete = 46;

// Page Up, Page Down, End, Home and the four arrows (33 to 40): with Ctrl
// they move by words or to the ends of the text, with Ctrl+Shift they select
// so. They change no text, so the box may have them.
bool isCtrlMovement(int code, int shift)
{
    return code >= 33 && code <= 40 && (shift == CtrlOnly || shift == CtrlShift);
}

const QString LineBreak = QStringLiteral("\r\n");

// The box counts every line break as "\r\n"; text from the clipboard or a
// command may bring lone "\n" or "\r", which the box turns into breaks of
// two characters each, so lengths are taken after the same change.
QString withBoxLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += LineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

bool isSurrogatePair(const QString &text)
{
    return text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate();
}

// The hourglass for as long as it lives.
class BusyPointer
{
public:
    BusyPointer()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyPointer()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace

clsUndo::clsUndo(Clipboard *clipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
{
}

clsUndo::~clsUndo()
{
    if (MyRichTextBox && MyRichTextBox->keyHandler() == this)
        MyRichTextBox->setKeyHandler(nullptr);
}

bool clsUndo::canUndo() const
{
    return !UndoStack.isEmpty() && m_recording;
}

bool clsUndo::canRedo() const
{
    return !RedoStack.isEmpty() && m_recording;
}

qint32 clsUndo::UndoCount() const
{
    return qint32(UndoStack.size());
}

qint32 clsUndo::RedoCount() const
{
    return qint32(RedoStack.size());
}

EditableText *clsUndo::RichBox() const
{
    return MyRichTextBox;
}

void clsUndo::setRichBox(EditableText *vNewValue)
{
    if (vNewValue == MyRichTextBox)
        return;
    if (MyRichTextBox) {
        if (MyRichTextBox->keyHandler() == this)
            MyRichTextBox->setKeyHandler(nullptr);
        m_histories[m_boxObject] = takeHistory();
    }
    MyRichTextBox = vNewValue;
    m_boxObject = vNewValue ? vNewValue->textObject() : nullptr;
    if (!vNewValue) {
        restoreHistory(History());
        return;
    }
    const auto kept = m_histories.find(m_boxObject);
    if (kept != m_histories.end()) {
        restoreHistory(std::move(kept->second));
        m_histories.erase(kept);
    } else {
        restoreHistory(History());
    }
    if (m_boxObject && m_watched.insert(m_boxObject).second) {
        QObject *watched = m_boxObject;
        connect(watched, &QObject::destroyed, this, [this, watched] { forget(watched); });
    }
    vNewValue->setKeyHandler(this);
}

void clsUndo::Reset()
{
    UndoStack.clear();
    RedoStack.clear();
    m_stacksExist = true;
    m_recording = true;
    m_tabPending = false;
    m_tabRecord.reset();
    emit StateChanged();
}

void clsUndo::Redo()
{
    replay(RedoStack, UndoStack, [this](EditableText &b, const clsUndoElement &R) {
        // A step whose place an unrecorded edit has taken away is not
        // written somewhere else.
        if (!b.setSelStart(R.SelStart) || !b.setSelLength(R.SelRedoLength))
            return;
        if (m_richEditing)
            b.setSelRTF(R.SelRedoText);
        else
            b.setSelText(R.SelRedoText);
        if (R.RedoTabPosition != -1)
            b.setSelStart(R.RedoTabPosition);
    });
}

void clsUndo::Undo()
{
    replay(UndoStack, RedoStack, [](EditableText &b, const clsUndoElement &R) {
        if (!b.setSelStart(R.SelStart) || !b.setSelLength(R.Action ? 0 : R.SelUndoLength))
            return;
        b.setSelRTF(R.SelUndoText);
        if (R.UndoTabPosition != -1)
            b.setSelStart(R.UndoTabPosition);
    });
}

// The last step of one stack is applied to the box, unrecorded, and moves
// over to the other stack.
void clsUndo::replay(QList<Element> &from, QList<Element> &to,
                     const std::function<void(EditableText &, const clsUndoElement &)> &apply)
{
    if (!m_stacksExist || from.isEmpty())
        return;
    m_recording = false;
    const Element R = from.last();
    if (EditableText *b = box())
        apply(*b, *R);
    to.append(R);
    from.removeLast();
    m_recording = true;
    emit StateChanged();
}

void clsUndo::IgnoreChange(bool Ignore)
{
    m_recording = !Ignore;
}

void clsUndo::Cut()
{
    cutStep(std::make_shared<clsUndoElement>());
}

void clsUndo::Copy()
{
    if (EditableText *b = box())
        b->copySelection();
}

void clsUndo::Paste()
{
    pasteStep(std::make_shared<clsUndoElement>());
}

void clsUndo::InsertText(const QString &mText, bool Update)
{
    const Element R = std::make_shared<clsUndoElement>();
    const QString text = withBoxLineBreaks(mText);
    if (EditableText *b = box()) {
        recordReplacement(R, *b, text.size(), b->SelText(), text);
        b->setSelText(text);
    }
    PushUndo(R);
    if (Update)
        emit StateChanged();
}

void clsUndo::ReplaceRanges(const QList<EditableText::Range> &ranges, const QString &mText)
{
    EditableText *b = box();
    if (!b || ranges.isEmpty())
        return;
    const QString text = withBoxLineBreaks(mText);
    const QStringList replaced = b->replaceRanges(ranges, text);
    // Each step where it stood when the ones before it were made.
    qint64 shift = 0;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const Element R = std::make_shared<clsUndoElement>();
        R->SelStart = qint32(ranges.at(i).start + shift);
        R->SelUndoLength = qint32(text.size());
        R->SelRedoLength = ranges.at(i).length;
        R->SelUndoText = replaced.value(i);
        R->SelRedoText = text;
        R->Action = 0;
        PushUndo(R);
        shift += text.size() - ranges.at(i).length;
    }
    emit StateChanged();
}

void clsUndo::RecordEdit(const std::function<void(EditableText &)> &edit)
{
    EditableText *b = box();
    if (!b)
        return;
    const int start = b->SelStart();
    const int replaced = b->SelLength();
    const QString undone = replaced > 0 ? b->SelRTF() : QString();
    const int before = b->TextLength();
    edit(*b);
    const int inserted = b->TextLength() - before + replaced;
    if (inserted < 0 || (inserted == 0 && replaced == 0))
        return;
    // What Redo puts in again, read back from the box; the caret stays
    // where the edit left it.
    const int caret = b->SelStart();
    const int caretLength = b->SelLength();
    QString redone;
    if (inserted > 0 && b->setSelStart(start) && b->setSelLength(inserted))
        redone = m_richEditing ? b->SelRTF() : b->SelText();
    b->setSelStart(caret);
    b->setSelLength(caretLength);
    const Element R = std::make_shared<clsUndoElement>();
    R->SelStart = start;
    R->SelUndoLength = inserted;
    R->SelRedoLength = replaced;
    R->SelUndoText = undone;
    R->SelRedoText = redone;
    R->Action = 0;
    PushUndo(R);
    emit StateChanged();
}

void clsUndo::Delete()
{
    removalStep(std::make_shared<clsUndoElement>());
}

void clsUndo::UpdateStateChange()
{
    emit StateChanged();
}

void clsUndo::PushUndo(const Element &record)
{
    if (!m_recording || !m_stacksExist)
        return;
    RedoStack.clear();
    UndoStack.append(record);
}

void clsUndo::KeyDown(EditableText &b, TextKey &key)
{
    if (&b != MyRichTextBox)
        return;
    // A tab step whose key-up went to another window is completed first.
    if (m_tabPending)
        completeTabStep();
    const Element R = std::make_shared<clsUndoElement>();
    const int code = key.KeyCode;
    const int shift = key.Shift;
    bool cancel = true;
    if (code == 'Z' && shift == CtrlOnly) {
        Undo();
    } else if (code == 'R' && shift == CtrlOnly) {
        Redo();
    } else if (code == KeyDelete) {
        removalStep(R);
    } else if (code == 'X' && shift == CtrlOnly) {
        cutStep(R);
    } else if ((code == 'V' && shift == CtrlOnly) || (code == KeyInsert && (shift == CtrlShift || shift == ShiftOnly))) {
        // Shift+Insert pastes in the box as well; taken here, it is a step.
        pasteStep(R);
    } else if (code == KeyTab && shift == NoModifier) {
        tabStep(R);
        cancel = false;
    } else if (code == 'C' && shift == CtrlOnly) {
        Copy();
    } else if (code == 'A' && shift == CtrlOnly) {
        selectAll();
    } else if (code == 'T' && shift == CtrlOnly) {
        selectToTop();
    } else if (code == 'B' && shift == CtrlOnly) {
        selectToBottom();
    } else if (isCtrlMovement(code, shift)) {
        cancel = false;
    } else if (shift == NoModifier || shift == ShiftOnly) {
        if (code == KeyBackspace) {
            backspaceStep(R);
        } else {
            typingStep(R, key.text);
            cancel = false;
        }
    } else if (shift == AltOnly) {
        // Alt keys reach the box; what one of them types is a step too.
        typingStep(R, key.text);
        cancel = false;
    }
    if (cancel)
        key.KeyCode = 0;
}

void clsUndo::KeyUp(EditableText &b, TextKey &key)
{
    Q_UNUSED(key)
    if (&b == MyRichTextBox && m_tabPending)
        completeTabStep();
}

void clsUndo::TextInput(EditableText &b, const QString &text)
{
    if (&b != MyRichTextBox)
        return;
    if (m_tabPending)
        completeTabStep();
    typingStep(std::make_shared<clsUndoElement>(), text);
}

void clsUndo::TextGone(EditableText &b)
{
    if (&b != MyRichTextBox)
        return;
    MyRichTextBox = nullptr;
    m_boxObject = nullptr;
    restoreHistory(History());
}

// Delete: the selection, or with nothing selected the next character, both
// characters of a line break, or both halves of a character outside the
// basic plane. Nothing to remove (the caret at the end) makes no step.
void clsUndo::removalStep(const Element &R)
{
    EditableText *b = box();
    if (!b)
        return;
    R->SelStart = b->SelStart();
    if (b->SelLength() == 0) {
        b->setSelLength(2);
        if (b->SelText() != LineBreak && !isSurrogatePair(b->SelText()))
            b->setSelLength(1);
    }
    removeSelection(R);
}

// Backspace: the selection, or the character, line break or pair before
// the caret; the box would make the same removal unrecorded.
void clsUndo::backspaceStep(const Element &R)
{
    EditableText *b = box();
    if (!b)
        return;
    if (b->SelLength() == 0) {
        const int caret = b->SelStart();
        if (caret == 0)
            return;
        // The offset two back may fall inside a line break, which the box
        // refuses to split: it must come out where it was asked for.
        const bool pairBefore = caret >= 2 && b->setSelStart(caret - 2) && b->SelStart() == caret - 2
                             && b->setSelLength(2)
                             && (b->SelText() == LineBreak || isSurrogatePair(b->SelText()));
        if (!pairBefore) {
            b->setSelStart(caret - 1);
            b->setSelLength(1);
        }
    }
    R->SelStart = b->SelStart();
    removeSelection(R);
}

// A step that puts `inserted` characters in place of the box's selection:
// Undo selects them and writes back `replaced`, Redo selects the selection
// as it was and writes `redone` again.
void clsUndo::recordReplacement(const Element &R, const EditableText &b, qsizetype inserted, const QString &replaced,
                                const QString &redone)
{
    R->SelStart = b.SelStart();
    R->SelUndoLength = qint32(inserted);
    R->SelRedoLength = b.SelLength();
    R->SelUndoText = replaced;
    R->SelRedoText = redone;
    R->Action = 0;
}

void clsUndo::removeSelection(const Element &R)
{
    EditableText *b = box();
    const int length = b->SelLength();
    if (length == 0)
        return;
    R->SelUndoLength = length;
    R->SelRedoLength = length;
    R->SelUndoText = b->SelRTF();
    R->SelRedoText.clear();
    b->setSelRTF(QString());
    R->Action = -1;
    PushUndo(R);
    emit StateChanged();
}

// With nothing selected there is nothing to cut: the clipboard keeps what
// it holds, and no step is made.
void clsUndo::cutStep(const Element &R)
{
    EditableText *b = box();
    if (!b || b->SelLength() == 0)
        return;
    if (m_clipboard) {
        (void)m_clipboard->clear();
        if (m_richEditing)
            (void)m_clipboard->setRichText(b->SelRTF());
        else
            (void)m_clipboard->setText(b->SelText());
    }
    R->SelStart = b->SelStart();
    removeSelection(R);
}

// A clipboard without text pastes nothing and leaves the selection, so
// there is no step either.
void clsUndo::pasteStep(const Element &R)
{
    EditableText *b = box();
    if (!b)
        return;
    const QString plain = m_clipboard ? withBoxLineBreaks(m_clipboard->text()) : QString();
    if (plain.isEmpty())
        return;
    // Rich-text source as the clipboard's text goes in formatted, as
    // Bearbeiten > Einfügen puts it in: the key and the entry are one
    // command.
    if (!m_richEditing && RtfReader::isRtf(QStringView(plain))) {
        const QString source = m_clipboard->text();
        RecordEdit([&source](EditableText &box) { box.setSelRTF(source); });
        return;
    }
    // A clipboard without rich text is redone with its plain text.
    const QString rich = m_richEditing ? m_clipboard->richText() : QString();
    recordReplacement(R, *b, plain.size(), b->SelText(), rich.isEmpty() ? plain : rich);
    if (m_richEditing)
        b->pasteClipboard();
    else
        b->setSelText(plain);
    PushUndo(R);
    emit StateChanged();
}

// Recorded before the box applies the key, with what the key really puts
// in; a key that puts nothing in (arrows, F keys, a dead key's first
// stroke) is no step.
void clsUndo::typingStep(const Element &R, const QString &typed)
{
    EditableText *b = box();
    const QString text = withBoxLineBreaks(typed);
    if (!b || text.isEmpty())
        return;
    recordReplacement(R, *b, text.size(), b->SelLength() == 0 ? QString() : b->SelRTF(), text);
    PushUndo(R);
    emit StateChanged();
}

// The tab step records what the box's Tab really does: the key-up reads
// how much it put in place of the selection (a tab, or nothing where the
// box indents a list instead). Undo gives back the selection it replaced
// with its formatting, caret where it stood; Redo puts the tab in again,
// caret after it.
void clsUndo::tabStep(const Element &R)
{
    EditableText *b = box();
    if (!b)
        return;
    const int start = b->SelStart();
    const int length = b->SelLength();
    R->UndoTabPosition = start;
    R->SelStart = start;
    R->SelRedoLength = length;
    R->SelUndoText = length == 0 ? QString() : b->SelRTF();
    R->Action = 0;
    PushUndo(R);
    m_tabRecord = R;
    m_tabTextLength = b->TextLength();
    m_tabSelLength = length;
    m_tabPending = true;
}

void clsUndo::completeTabStep()
{
    m_tabPending = false;
    const Element R = std::move(m_tabRecord);
    m_tabRecord.reset();
    EditableText *b = box();
    if (!R || !b || UndoStack.isEmpty() || UndoStack.last() != R)
        return;
    const int inserted = b->TextLength() - m_tabTextLength + m_tabSelLength;
    if (inserted <= 0 && m_tabSelLength == 0) {
        // The text did not change: nothing to undo.
        UndoStack.removeLast();
        emit StateChanged();
        return;
    }
    const int caret = b->SelStart();
    R->SelUndoLength = qMax(0, inserted);
    if (b->setSelStart(R->SelStart) && b->setSelLength(R->SelUndoLength))
        R->SelRedoText = m_richEditing ? b->SelRTF() : b->SelText();
    R->RedoTabPosition = R->SelStart + R->SelUndoLength;
    b->setSelStart(caret);
    emit StateChanged();
}

void clsUndo::selectAll()
{
    EditableText *b = box();
    if (!b)
        return;
    b->setSelStart(0);
    b->setSelLength(b->TextLength());
    b->takeFocus();
}

void clsUndo::selectToTop()
{
    EditableText *b = box();
    if (!b)
        return;
    const BusyPointer busy;
    const int first = b->firstVisibleLine();
    const int start = b->SelStart();
    b->setSelStart(0);
    b->setSelLength(start);
    ScrollToFirstVisibleLine(first, b);
    b->takeFocus();
}

void clsUndo::selectToBottom()
{
    EditableText *b = box();
    if (!b)
        return;
    const BusyPointer busy;
    const int first = b->firstVisibleLine();
    const int end = b->SelStart() + b->SelLength();
    b->setSelStart(end);
    b->setSelLength(b->TextLength() - end);
    ScrollToFirstVisibleLine(first, b);
    b->takeFocus();
}

// Pages first, then lines, until the given line is the first one shown.
// Each loop also ends when the view stops moving, and after as many steps
// as there are lines.
void clsUndo::ScrollToFirstVisibleLine(int line, EditableText *box)
{
    if (!box)
        return;
    const int N = box->lineCount();
    int V = box->firstVisibleLine();
    auto step = [&](EditableText::Scroll direction) {
        const int before = V;
        box->scroll(direction);
        V = box->firstVisibleLine();
        return V != before && V != 0 && V != N;
    };
    if (line < V) {
        for (int i = 0; i <= N && step(EditableText::Scroll::PageUp) && V >= line; ++i) {
        }
    } else {
        for (int i = 0; i <= N && step(EditableText::Scroll::PageDown) && V <= line; ++i) {
        }
    }
    for (int i = 0; i <= N && V != line; ++i) {
        if (!step(line < V ? EditableText::Scroll::LineUp : EditableText::Scroll::LineDown))
            break;
    }
}

EditableText *clsUndo::box() const
{
    return MyRichTextBox;
}

clsUndo::History clsUndo::takeHistory()
{
    History h;
    h.stacksExist = m_stacksExist;
    h.undo = std::move(UndoStack);
    h.redo = std::move(RedoStack);
    h.recording = m_recording;
    h.tabPending = m_tabPending;
    h.tabRecord = std::move(m_tabRecord);
    h.tabTextLength = m_tabTextLength;
    h.tabSelLength = m_tabSelLength;
    UndoStack.clear();
    RedoStack.clear();
    m_tabRecord.reset();
    return h;
}

void clsUndo::restoreHistory(History h)
{
    m_stacksExist = h.stacksExist;
    UndoStack = std::move(h.undo);
    RedoStack = std::move(h.redo);
    m_recording = h.recording;
    m_tabPending = h.tabPending;
    m_tabRecord = std::move(h.tabRecord);
    m_tabTextLength = h.tabTextLength;
    m_tabSelLength = h.tabSelLength;
}

void clsUndo::forget(QObject *boxObject)
{
    m_histories.erase(boxObject);
    m_watched.erase(boxObject);
    if (m_boxObject == boxObject) {
        MyRichTextBox = nullptr;
        m_boxObject = nullptr;
        restoreHistory(History());
    }
}
