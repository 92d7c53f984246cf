#include "RichTextBox.h"

#include "TextKeyHandler.h"
#include "WindowsKey.h"

#include "LazyTextLayout.h"
#include "PendingCharFormats.h"
#include "PreparedLineBreaks.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
const QEvent::Type ApplyCaretEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type HeldLayoutEvent = QEvent::Type(QEvent::registerEventType());
// Frame boundaries of tables and similar structures separate blocks too.
constexpr char16_t BeginningOfFrame = 0xfdd0;
constexpr char16_t EndOfFrame = 0xfdd1;

const QString RtfMime = QStringLiteral("text/rtf");
const QString RtfMimeAlias = QStringLiteral("application/rtf");

// Rich text held in a string: characters up to 0xff are its bytes; any
// other character (rich text that went through a Unicode decoder) becomes
// a Unicode escape, which reads as that character.
QByteArray rtfBytes(const QString &rtf)
{
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (const QChar c : rtf) {
        if (c.unicode() <= 0xff) {
            bytes += char(c.unicode());
        } else {
            bytes += "\\u";
            bytes += QByteArray::number(short(c.unicode()));
            bytes += '?';
        }
    }
    return bytes;
}

// Inserts rich text at the cursor as one edit; the cursor ends after it.
void insertRtf(QTextCursor &cursor, QByteArrayView rtf)
{
    QTextDocument piece;
    piece.setDefaultFont(cursor.document()->defaultFont());
    piece.setIndentWidth(cursor.document()->indentWidth());
    QTextCursor pieceCursor(&piece);
    RtfReader::read(rtf, pieceCursor, true);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (piece.blockCount() == 1) {
        // Part of one paragraph: its characters take their formats, the
        // paragraph they land in keeps its own.
        const QTextBlock block = piece.firstBlock();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                cursor.insertText(fragment.text(), fragment.charFormat());
        }
    } else {
        cursor.insertFragment(QTextDocumentFragment(&piece));
    }
    cursor.endEditBlock();
}
}

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    // The right button belongs to the owner's MouseUp handler, not to a
    // built-in menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Until it is first shown: a text loaded meanwhile is laid out with the
    // scroll bar's room already taken, so a text longer than the box is not
    // laid out a second time when the bar appears (see showEvent).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_formatTimer = new QTimer(this);
    m_formatTimer->setInterval(0);
    connect(m_formatTimer, &QTimer::timeout, this, &RichTextBox::applyFormatSlice);
    attachDocument();
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::Change);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::onCursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::onCursorMoved);
    applySelectionPalette();
}

RichTextBox::~RichTextBox()
{
    if (m_keyHandler)
        m_keyHandler->TextGone(*this);
}

void RichTextBox::attachDocument()
{
    if (m_trackedDocument)
        disconnect(m_trackedDocument, nullptr, this, nullptr);
    m_trackedDocument = document();
    // The undo engine keeps the history; a second one inside the document
    // would undo behind its back.
    m_trackedDocument->setUndoRedoEnabled(false);
    connect(m_trackedDocument, &QTextDocument::contentsChange, this, &RichTextBox::onContentsChange);
    auto *prepared = m_trackedDocument->findChild<PreparedLineBreaks *>(QString(), Qt::FindDirectChildrenOnly);
    if (prepared && prepared->table.matches(*m_trackedDocument))
        m_breaks = std::move(prepared->table);
    else
        m_breaks.rebuild(*m_trackedDocument);
    delete prepared;
    keepLongBlockLayouts(*m_trackedDocument, 0, m_trackedDocument->characterCount());
    watchPendingFormats();
}

void RichTextBox::watchPendingFormats()
{
    PendingCharFormats *pending = PendingCharFormats::of(document());
    if (pending == m_pendingFormats)
        return;
    if (m_pendingFormats)
        disconnect(m_pendingFormats, nullptr, this, nullptr);
    m_pendingFormats = pending;
    m_formatTimer->stop();
    m_formatsWaitForPaint = pending != nullptr;
    if (!pending)
        return;
    connect(pending, &PendingCharFormats::aboutToApply, this, &RichTextBox::holdPlace);
    connect(pending, &PendingCharFormats::applied, this, &RichTextBox::restorePlace);
}

void RichTextBox::applyFormatSlice()
{
    if (!m_pendingFormats || m_pendingFormats->parent() != document()) {
        m_formatTimer->stop();
        return;
    }
    if (m_pendingFormats->applyFor(qint64(FormatSliceMs) * 1000000)) {
        m_formatTimer->stop();
        delete m_pendingFormats.data();
    }
}

void RichTextBox::completeFormats()
{
    watchPendingFormats();
    m_formatTimer->stop();
    PendingCharFormats::complete(document());
}

void RichTextBox::holdPlace()
{
    m_heldBlock = -1;
    if (verticalScrollBar()->value() <= 0)
        return;
    const QTextBlock block = document()->findBlock(cursorForPosition(QPoint(0, 0)).position());
    if (!block.isValid())
        return;
    m_heldBlock = block.blockNumber();
    m_heldOffset = document()->documentLayout()->blockBoundingRect(block).top() - verticalScrollBar()->value();
}

void RichTextBox::restorePlace()
{
    // Lines may wrap otherwise now.
    ++m_changeCount;
    const QTextBlock block = document()->findBlockByNumber(m_heldBlock);
    m_heldBlock = -1;
    if (!block.isValid())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int target = int(std::lround(document()->documentLayout()->blockBoundingRect(block).top() - m_heldOffset));
    if (target == bar->value())
        return;
    if (target > bar->maximum())
        bar->setMaximum(target);
    bar->setValue(std::max(0, target));
}

void RichTextBox::keepLongBlockLayouts(const QTextDocument &document, int from, int to)
{
    // A paragraph's layout drops its shaped text after every use, and the
    // caret's place in it (each paint of the caret, each cursorRect) shapes
    // the whole paragraph again: for a paragraph of megabytes a second each
    // time. Long ones keep theirs, memory that each use would take anyway.
    constexpr int LongBlock = 1 << 14;
    const QTextBlock end = document.findBlock(to).next();
    for (QTextBlock block = document.findBlock(from); block.isValid() && block != end; block = block.next())
        if (block.length() > LongBlock && !block.layout()->cacheEnabled())
            block.layout()->setCacheEnabled(true);
}

void RichTextBox::onContentsChange(int from, int removed, int added)
{
    if (sender() != document())
        return;
    // An edit made past this class's members outdates a caret not yet put
    // down; the members themselves put it down first.
    m_pendingCaret = -1;
    ++m_changeCount;
    m_breaks.update(*document(), from, removed, added);
    keepLongBlockLayouts(*document(), from, from + added);
}

const LineBreakTable &RichTextBox::breaks() const
{
    // A replaced document, or a change the document did not report (it
    // reports none while it is inside another change), reads afresh.
    if (m_trackedDocument != document())
        const_cast<RichTextBox *>(this)->attachDocument();
    else if (!m_breaks.matches(*document()))
        m_breaks.rebuild(*document());
    return m_breaks;
}

int RichTextBox::offsetFromPosition(int position) const
{
    return breaks().offsetFromPosition(position);
}

int RichTextBox::positionFromOffset(int offset, LineBreakTable::Rounding rounding) const
{
    return breaks().positionFromOffset(offset, rounding);
}

QString RichTextBox::toCrLf(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case BeginningOfFrame:
        case EndOfFrame:
        case u'\n':
            out += QLatin1String("\r\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

int RichTextBox::SelStart() const
{
    if (m_pendingCaret >= 0)
        return offsetFromPosition(m_pendingCaret);
    return offsetFromPosition(QTextEdit::textCursor().selectionStart());
}

int RichTextBox::SelLength() const
{
    if (m_pendingCaret >= 0)
        return 0;
    const QTextCursor cursor = QTextEdit::textCursor();
    const LineBreakTable &table = breaks();
    return table.offsetFromPosition(cursor.selectionEnd())
         - table.offsetFromPosition(cursor.selectionStart());
}

bool RichTextBox::setSelStart(int offset)
{
    const LineBreakTable &table = breaks();
    if (offset < 0 || offset > table.textLength())
        return false;
    // A highlight sets the start and then the length; the caret is put down
    // with the length, or by the next event, so that QTextEdit moves its
    // cursor once per word instead of twice.
    m_pendingCaret = table.positionFromOffset(offset);
    if (!m_applyPosted) {
        m_applyPosted = true;
        QCoreApplication::postEvent(this, new QEvent(ApplyCaretEvent));
    }
    return true;
}

bool RichTextBox::setSelLength(int length)
{
    const LineBreakTable &table = breaks();
    const int startPosition = m_pendingCaret >= 0 ? m_pendingCaret
                                                  : QTextEdit::textCursor().selectionStart();
    const qint64 start = table.offsetFromPosition(startPosition);
    if (length < 0 || start + length > table.textLength())
        return false;
    const int end = table.positionFromOffset(int(start + length), LineBreakTable::Rounding::Up);
    m_pendingCaret = -1;
    select(startPosition, end);
    return true;
}

void RichTextBox::applyPendingCaret() const
{
    if (m_pendingCaret < 0)
        return;
    const int position = m_pendingCaret;
    m_pendingCaret = -1;
    const_cast<RichTextBox *>(this)->select(position, position);
}

QTextCursor RichTextBox::textCursor() const
{
    applyPendingCaret();
    return QTextEdit::textCursor();
}

void RichTextBox::setDocument(QTextDocument *document)
{
    // Before QTextEdit lays it out and brings the caret into view.
    if (document) {
        keepLongBlockLayouts(*document, 0, document->characterCount());
        if (document->characterCount() >= LazyLayoutChars && LazyTextLayout::suits(*document))
            useLazyLayout(*document, true);
    }
    // QTextEdit gives a new document its page at once. An empty one in a
    // box not laid out yet stays without (as the box's first document
    // does), so that a text put in before the first paint is laid out once,
    // at the final width, or after that paint when it is long.
    const bool keepUnlaid = document && document->isEmpty() && this->document()->pageSize().isNull();
    QTextEdit::setDocument(document);
    if (keepUnlaid)
        document->setPageSize(QSizeF(0, 0));
    watchPendingFormats();
}

void RichTextBox::prepareDocument(QTextDocument &document, bool lineSeparators)
{
    new PreparedLineBreaks(&document, lineSeparators);
}

void RichTextBox::keepViewAbove(qreal oldBottom, qreal delta)
{
    // A paragraph above the view laid out (the caret moved up into it, a
    // place asked for) moves the text in view by the difference to its
    // estimate: the view moves with it, so the picture stays. The bar's
    // range follows the document's size a moment later.
    QScrollBar *bar = verticalScrollBar();
    if (oldBottom > bar->value()) {
        // A paragraph in view (laid out as it is painted) moves the lines
        // below it; what is on screen of them, painted before or moved
        // there by a scroll, shows them where they stood.
        const int from = qFloor(std::min(oldBottom, oldBottom + delta)) - bar->value();
        if (from < viewport()->height())
            viewport()->update(QRect(0, from, viewport()->width(), viewport()->height() - from));
        return;
    }
    // Estimates are off by fractions of a pixel too: they add up.
    m_viewShift += delta;
    const int whole = int(std::lround(m_viewShift));
    m_viewShift -= whole;
    if (whole == 0)
        return;
    const int target = bar->value() + whole;
    const QSignalBlocker quiet(bar);
    if (target > bar->maximum())
        bar->setMaximum(target);
    bar->setValue(std::max(0, target));
}

void RichTextBox::useLazyLayout(QTextDocument &document, bool lazy)
{
    QAbstractTextDocumentLayout *current = document.documentLayout();
    if (bool(qobject_cast<LazyTextLayout *>(current)) == lazy)
        return;
    const QVariant cursorWidth = current->property("cursorWidth");
    if (lazy) {
        auto *layout = new LazyTextLayout(&document);
        // Tables, lists and pictures are Qt's layout's: an edit that brings
        // one goes back to it, once the edit is over.
        connect(layout, &LazyTextLayout::richContent, this, [this, doc = QPointer<QTextDocument>(&document)] {
            if (doc)
                useLazyLayout(*doc, false);
        }, Qt::QueuedConnection);
        connect(layout, &LazyTextLayout::blockResized, this, [this, layout](qreal oldBottom, qreal delta) {
            if (this->document()->documentLayout() == layout)
                keepViewAbove(oldBottom, delta);
        });
        document.setDocumentLayout(layout);
    } else {
        // The document makes its own layout again when asked for one.
        document.setDocumentLayout(nullptr);
    }
    document.documentLayout()->setProperty("cursorWidth", cursorWidth);
}

void RichTextBox::setTextCursor(const QTextCursor &cursor)
{
    m_pendingCaret = -1;
    QTextEdit::setTextCursor(cursor);
}

void RichTextBox::select(int anchor, int position)
{
    const int last = document()->characterCount() - 1;
    anchor = std::clamp(anchor, 0, last);
    position = std::clamp(position, 0, last);
    // A selection reaching far past the view (the text from the caret to
    // the end of a long document, which a reading selects) keeps its caret
    // at its start: QTextEdit lays the document out up to the caret to
    // bring it into view, which for megabytes of text takes seconds.
    constexpr int FarReach = 1 << 16;
    if (position - anchor > FarReach)
        std::swap(anchor, position);
    QTextCursor cursor = QTextEdit::textCursor();
    if (cursor.anchor() == anchor && cursor.position() == position)
        return;
    cursor.setPosition(anchor);
    if (position != anchor)
        cursor.setPosition(position, QTextCursor::KeepAnchor);

    // QTextEdit brings the end of a selection into view. For a selection
    // that starts in view (a word, or the text from the caret to the end)
    // the view stays; only a start out of view moves it.
    QScrollBar *bar = verticalScrollBar();
    const int before = bar->value();
    bool scrolled = false;
    m_selecting = true;
    {
        const QSignalBlocker quiet(bar);
        QTextEdit::setTextCursor(cursor);
        scrolled = bar->value() != before;
        bar->setValue(before);
    }
    m_selecting = false;
    // QTextEdit repainted the old and the new selection where they stand
    // after its own scroll, which the quiet bar never made: on screen the
    // old highlight would stay.
    if (scrolled)
        viewport()->update();
    revealStart(cursor);
}

void RichTextBox::revealStart(const QTextCursor &selection)
{
    const QRect view = viewport()->rect();
    auto inView = [&view](const QRect &r) { return r.top() >= view.top() && r.bottom() <= view.bottom(); };
    // A word starts and ends on one line: its end tells.
    if (inView(cursorRect(selection)))
        return;
    QRect start = cursorRect(selection);
    if (selection.hasSelection()) {
        QTextCursor caret(document());
        caret.setPosition(selection.selectionStart());
        start = cursorRect(caret);
        if (inView(start))
            return;
    }
    // A start out of view brings its line to the top, one line down, rather
    // than creeping line by line: a reading turns a page at a time, and a
    // page turn repaints instead of moving the picture.
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + start.top() - start.height());
}

bool RichTextBox::event(QEvent *event)
{
    if (event->type() == ApplyCaretEvent) {
        m_applyPosted = false;
        applyPendingCaret();
        return true;
    }
    if (event->type() == HeldLayoutEvent) {
        releaseHeldLayout();
        return true;
    }
    // Whatever comes in (keys, focus, shortcuts) sees the caret in place.
    applyPendingCaret();
    return QTextEdit::event(event);
}

bool RichTextBox::viewportEvent(QEvent *event)
{
    // Once this paint has gone out: an event posted now comes after it.
    if (event->type() == QEvent::Paint && m_layoutHeld && !m_heldLayoutPosted) {
        m_heldLayoutPosted = true;
        QCoreApplication::postEvent(this, new QEvent(HeldLayoutEvent));
    }
    applyPendingCaret();   // painting and the mouse
    const bool handled = QTextEdit::viewportEvent(event);
    // The formats still pending follow the first paint of their document.
    if (event->type() == QEvent::Paint && m_formatsWaitForPaint && m_pendingFormats) {
        m_formatsWaitForPaint = false;
        m_formatTimer->start();
    }
    return handled;
}

QString RichTextBox::SelText() const
{
    if (m_pendingCaret >= 0)
        return QString();
    return toCrLf(QTextEdit::textCursor().selectedText());
}

QString RichTextBox::TextRange(int offset, int length) const
{
    const LineBreakTable &table = breaks();
    const qint64 total = table.textLength();
    const qint64 begin = qBound(qint64(0), qint64(offset), total);
    const qint64 end = qBound(begin, begin + qMax(0, length), total);
    if (end == begin)
        return QString();
    QTextCursor cursor(document());
    cursor.setPosition(table.positionFromOffset(int(begin)));
    cursor.setPosition(table.positionFromOffset(int(end), LineBreakTable::Rounding::Up), QTextCursor::KeepAnchor);
    return toCrLf(cursor.selectedText());
}

void RichTextBox::setSelText(const QString &text)
{
    completeFormats();
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}

QStringList RichTextBox::replaceRanges(const QList<Range> &ranges, const QString &text)
{
    completeFormats();
    // Document positions are taken before the first edit, while the line
    // break table still describes the text; going from the last range
    // back, no edit moves the ranges still to come.
    const LineBreakTable &table = breaks();
    QList<std::pair<int, int>> positions;
    positions.reserve(ranges.size());
    for (const Range &r : ranges)
        positions.append({table.positionFromOffset(r.start),
                          table.positionFromOffset(r.start + r.length, LineBreakTable::Rounding::Up)});
    // Qt lays the document out again after every edit outside an edit
    // block, and outside one every cursor move measures where the cursor
    // stands on its line: for thousands of replacements that is nearly
    // all the time.
    QStringList replaced;
    replaced.reserve(ranges.size());
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const auto &[from, to] : positions) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        replaced.append(toCrLf(cursor.selectedText()));
    }
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->second, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    if (!ranges.isEmpty())
        setSelStart(endOfLastReplaced(ranges, int(toCrLf(text).size())));
    return replaced;
}

QString RichTextBox::SelRTF() const
{
    const_cast<RichTextBox *>(this)->completeFormats();
    const QTextCursor cursor = textCursor();
    return QString::fromLatin1(RtfWriter::write(*document(), cursor.selectionStart(), cursor.selectionEnd()));
}

void RichTextBox::setSelRTF(const QString &rtf)
{
    completeFormats();
    QTextCursor cursor = textCursor();
    if (RtfReader::isRtf(rtf))
        insertRtf(cursor, rtfBytes(rtf));
    else if (rtf.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(rtf);
    setTextCursor(cursor);
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    // Copy, cut and drag carry the formats.
    const_cast<RichTextBox *>(this)->completeFormats();
    QMimeData *data = QTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    if (data && cursor.hasSelection()) {
        const QByteArray rtf = RtfWriter::write(*document(), cursor.selectionStart(), cursor.selectionEnd());
        data->setData(RtfMime, rtf);
        data->setData(RtfMimeAlias, rtf);
    }
    return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasFormat(RtfMime) || source->hasFormat(RtfMimeAlias)
        || QTextEdit::canInsertFromMimeData(source);
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    completeFormats();   // paste and drop
    // Qt's own rich text (another Qt box) is the fuller record; next comes
    // RTF, which word processors offer beside a poorer HTML.
    if (isReadOnly() || source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QByteArray rtf = source->data(RtfMime);
    if (!RtfReader::isRtf(rtf))
        rtf = source->data(RtfMimeAlias);
    if (!RtfReader::isRtf(rtf)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    insertRtf(cursor, rtf);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString RichTextBox::Text() const
{
    return toCrLf(document()->toRawText());
}

namespace {

// The longest run of characters with no blank between them that word
// wrapping still lays out at a bearable cost. Qt looks for a word boundary
// over the whole run before it breaks the run anywhere, which grows with
// the run's square: a line of 1 MiB without a blank (a minified file) took
// a minute to lay out.
constexpr qsizetype LongestWrappedRun = 4096;

// A paragraph Qt lays out whole on every change to it: past this length
// the first layout costs more than the rest of the window's start.
constexpr qsizetype LongestPromptParagraph = 1 << 16;

struct TextShape
{
    bool overlongRun = false;
    bool longParagraph = false;
};

TextShape shapeOf(QStringView text)
{
    TextShape shape;
    qsizetype run = 0;
    qsizetype paragraph = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        paragraph = (c == u'\n' || c == QChar::ParagraphSeparator) ? 0 : paragraph + 1;
        shape.overlongRun = shape.overlongRun || run > LongestWrappedRun;
        shape.longParagraph = shape.longParagraph || paragraph > LongestPromptParagraph;
        if (shape.overlongRun && shape.longParagraph)
            break;
    }
    return shape;
}

} // namespace

void RichTextBox::setPlainTextWrapped(const QString &text)
{
    const TextShape shape = shapeOf(text);
    // A box not laid out yet lays out a long paragraph only once it has been
    // painted: the window comes up first, its text a moment later.
    if (shape.longParagraph && document()->pageSize().isNull() && lineWrapMode() == QTextEdit::FixedPixelWidth)
        m_layoutHeld = true;
    // Such a text is no prose to read in words: it wraps anywhere, which
    // Qt lays out in time proportional to its length. The mode changes on
    // the side where the text in the box is not overlong, since changing
    // it lays the box's text out again.
    if (shape.overlongRun)
        setWordWrapMode(QTextOption::WrapAnywhere);
    // Qt lays a paragraph out whole after every key typed into it; without
    // the font's optional shaping (kerning, ligatures) a long one takes
    // half the time. Changed on the same side as the wrap mode.
    const bool unshaped = m_unshaped;
    m_unshaped = shape.longParagraph;
    if (m_unshaped && !unshaped)
        applyShaping();
    useLazyLayout(*document(), text.size() >= LazyLayoutChars);
    // Formats pending for the text replaced have no text left to go on.
    PendingCharFormats::discard(document());
    setPlainText(text);
    if (!m_unshaped && unshaped)
        applyShaping();
    if (!shape.overlongRun)
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void RichTextBox::applyShaping()
{
    QFont font = document()->defaultFont();
    const int strategy = m_unshaped ? font.styleStrategy() | QFont::PreferNoShaping
                                    : font.styleStrategy() & ~QFont::PreferNoShaping;
    if (strategy == font.styleStrategy())
        return;
    font.setStyleStrategy(QFont::StyleStrategy(strategy));
    document()->setDefaultFont(font);
}

void RichTextBox::releaseHeldLayout()
{
    if (!m_layoutHeld)
        return;
    m_layoutHeld = false;
    m_heldLayoutPosted = false;
    if (lineWrapMode() != QTextEdit::FixedPixelWidth || testAttribute(Qt::WA_PendingResizeEvent))
        return; // laid out by then, or when first sized
    const int width = m_unsizedMargin > 0 ? m_unsizedMargin : lineWrapColumnOrWidth();
    m_unsizedMargin = -1;
    setLineWrapColumnOrWidth(width);
}

void RichTextBox::setText(const QString &text)
{
    setPlainTextWrapped(text);
}

int RichTextBox::TextLength() const
{
    return breaks().textLength();
}

int RichTextBox::GetLineFromChar(int offset) const
{
    const LineBreakTable &table = breaks();
    if (offset < 0 || offset > table.textLength())
        return -1;
    return table.lineFromPosition(table.positionFromOffset(offset));
}

void RichTextBox::setRightMargin(int pixels)
{
    if (pixels < 0 || pixels == RightMargin())
        return;
    // A box not laid out nor sized yet that already wraps at a fixed width
    // takes a new width when it is first sized: laid out now, its text would
    // be laid out at a size the box never has, and then again.
    if (pixels != 0 && lineWrapMode() == QTextEdit::FixedPixelWidth && document()->pageSize().isNull()
        && (testAttribute(Qt::WA_PendingResizeEvent) || m_layoutHeld)) {
        m_unsizedMargin = pixels;
        return;
    }
    m_unsizedMargin = -1;
    // Each change lays the whole document out again. An empty box not laid
    // out yet stays so (QTextEdit's null page size) until it is first sized:
    // a text loaded meanwhile is laid out once, at its final width.
    const bool keepUnlaid = document()->pageSize().isNull() && document()->isEmpty();
    if (pixels == 0) {
        m_layoutHeld = false; // laid out now
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(pixels);
    }
    if (keepUnlaid)
        document()->setPageSize(QSizeF(0, 0));
}

int RichTextBox::RightMargin() const
{
    if (m_unsizedMargin > 0)
        return m_unsizedMargin;
    return lineWrapMode() == QTextEdit::FixedPixelWidth ? lineWrapColumnOrWidth() : 0;
}

void RichTextBox::setHideSelection(bool hide)
{
    m_hideSelection = hide;
    applySelectionPalette();
}

void RichTextBox::applySelectionPalette()
{
    // QTextEdit paints the selection with the inactive colours while it lacks
    // the focus; making them the active ones keeps the highlight as seen.
    QPalette pal = palette();
    if (m_hideSelection) {
        pal.setBrush(QPalette::Inactive, QPalette::Highlight, pal.brush(QPalette::Inactive, QPalette::Base));
        pal.setBrush(QPalette::Inactive, QPalette::HighlightedText, pal.brush(QPalette::Inactive, QPalette::Text));
    } else {
        pal.setBrush(QPalette::Inactive, QPalette::Highlight, pal.brush(QPalette::Active, QPalette::Highlight));
        pal.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     pal.brush(QPalette::Active, QPalette::HighlightedText));
    }
    if (pal == palette())
        return;
    m_applyingPalette = true;
    setPalette(pal);
    m_applyingPalette = false;
}

void RichTextBox::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    // The text is laid out by now; the bar stays only where it is needed.
    if (!m_shownOnce) {
        m_shownOnce = true;
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void RichTextBox::resizeEvent(QResizeEvent *event)
{
    // At a fixed wrap width QTextEdit does not lay out on a resize: the
    // first one lays out a box kept unlaid by setRightMargin, at the width
    // it was given meanwhile.
    if (m_layoutHeld) {
        // Laid out once painted (see releaseHeldLayout).
    } else if (m_unsizedMargin > 0) {
        const int width = m_unsizedMargin;
        m_unsizedMargin = -1;
        setLineWrapColumnOrWidth(width);
    } else if (document()->pageSize().isNull() && lineWrapMode() == QTextEdit::FixedPixelWidth) {
        setLineWrapColumnOrWidth(lineWrapColumnOrWidth());
    }
    QTextEdit::resizeEvent(event);
}

void RichTextBox::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // QTextEdit hands a new font to the document as it is.
    if (event->type() == QEvent::FontChange && m_unshaped)
        applyShaping();
    // A skin or style change brings its own palette; keep the selection rule.
    if (!m_applyingPalette
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        applySelectionPalette();
}

void RichTextBox::onCursorMoved()
{
    // A cursor moved past this class's members wins over a pending caret.
    if (!m_selecting)
        m_pendingCaret = -1;
    const QTextCursor cursor = QTextEdit::textCursor();
    if (cursor.anchor() == m_lastAnchor && cursor.position() == m_lastPosition)
        return;
    m_lastAnchor = cursor.anchor();
    m_lastPosition = cursor.position();
    emit SelChange();
}

void RichTextBox::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    // Keep the press of the right button here so its release comes back to
    // this box as MouseUp.
    if (event->button() == Qt::RightButton)
        event->accept();
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QPoint pos = viewport()->mapTo(this, event->position().toPoint());
    emit MouseUp(event->button(), event->modifiers(), pos);
}

namespace {

// What QTextEdit puts in for a key, by the rule it applies itself: the
// key's text when it is printable (a tab, a format character, a character
// outside the basic plane too) and Ctrl is not held but with AltGr.
QString typedText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier))
        return QStringLiteral("\r\n");
    const QString text = event.text();
    if (text.isEmpty())
        return QString();
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return text;
    if (event.modifiers() == Qt::ControlModifier
        || event.modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return QString();
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse || c == u'\t'
        || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()))
        return text;
    return QString();
}

// Keys on which QTextEdit changes the text beyond putting in a key's text.
bool editsBeyondTyping(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    for (const QKeySequence::StandardKey edit :
         {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
          QKeySequence::InsertLineSeparator})
        if (event->matches(edit))
            return true;
    return false;
}

} // namespace

bool RichTextBox::leavesByKey(const QKeyEvent &key)
{
    if ((key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) || !(key.modifiers() & Qt::ControlModifier))
        return false;
    // QTextEdit keeps the focus while its text is editable; the widget's own
    // chain moves it.
    QWidget::focusNextPrevChild(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
    return true;
}

bool RichTextBox::eventFilter(QObject *watched, QEvent *event)
{
    // The application's filter sees a key before the multiple-document
    // area does, which takes Ctrl+Tab for going through its windows.
    if (watched == this && event->type() == QEvent::KeyPress && leavesByKey(*static_cast<QKeyEvent *>(event)))
        return true;
    return QTextEdit::eventFilter(watched, event);
}

void RichTextBox::focusInEvent(QFocusEvent *event)
{
    // Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab leave the box, as in
    // Qt's own editors: the keyboard's one way out. Installed again at
    // every focus, the filter runs before those installed since.
    qApp->installEventFilter(this);
    QTextEdit::focusInEvent(event);
}

void RichTextBox::focusOutEvent(QFocusEvent *event)
{
    qApp->removeEventFilter(this);
    QTextEdit::focusOutEvent(event);
}

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    // Any key may edit (or start an edit through the undo engine's handler).
    completeFormats();
    if (leavesByKey(*event)) {
        event->accept();
        return;
    }
    if (m_keyHandler) {
        TextKey key{WindowsKey::code(*event), WindowsKey::shiftState(event->modifiers()), typedText(*event)};
        const bool enter = key.text == QLatin1String("\r\n");
        m_keyHandler->KeyDown(*this, key);
        if (key.KeyCode == 0 || (!enter && editsBeyondTyping(event))) {
            event->accept();
            return;
        }
    }
    // The box's text knows one kind of line break: Shift+Enter makes the
    // same paragraph break as Enter instead of a soft line break.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock();
        cursor.endEditBlock();
        setTextCursor(cursor);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::keyReleaseEvent(QKeyEvent *event)
{
    if (m_keyHandler) {
        TextKey key{WindowsKey::code(*event), WindowsKey::shiftState(event->modifiers()), typedText(*event)};
        m_keyHandler->KeyUp(*this, key);
    }
    QTextEdit::keyReleaseEvent(event);
}

// Input methods and compose sequences (dead keys) commit their text here,
// not as keys.
void RichTextBox::inputMethodEvent(QInputMethodEvent *event)
{
    completeFormats();
    if (!m_keyHandler || (event->commitString().isEmpty() && event->replacementLength() <= 0)) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    if (event->replacementLength() > 0 && !textCursor().hasSelection()) {
        // Text around the caret the input method replaces: selected first,
        // so that the step covers it.
        QTextCursor cursor = textCursor();
        const int from = cursor.position() + event->replacementStart();
        cursor.setPosition(std::max(0, from));
        cursor.setPosition(std::clamp(from + event->replacementLength(), 0, document()->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        QInputMethodEvent over(event->preeditString(), event->attributes());
        over.setCommitString(event->commitString());
        m_keyHandler->TextInput(*this, event->commitString());
        QTextEdit::inputMethodEvent(&over);
        event->accept();
        return;
    }
    m_keyHandler->TextInput(*this, event->commitString());
    QTextEdit::inputMethodEvent(event);
}

const QVector<int> &RichTextBox::shownLineStarts() const
{
    // The height tells of a layout done since (a long document is laid out
    // in steps) or of another font.
    const qreal width = document()->textWidth();
    const qreal height = document()->documentLayout()->documentSize().height();
    if (m_lineStartsChange != m_changeCount || m_lineStartsWidth != width || m_lineStartsHeight != height
        || m_lineStarts.isEmpty()) {
        m_lineStarts.clear();
        m_lineStarts.reserve(document()->blockCount() + 1);
        int line = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            m_lineStarts.append(line);
            const QTextLayout *layout = block.layout();
            line += (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
        }
        m_lineStarts.append(line);
        m_lineStartsChange = m_changeCount;
        m_lineStartsWidth = width;
        m_lineStartsHeight = height;
    }
    return m_lineStarts;
}

// The first line shown is the one at the top edge of the view, also when
// only its lower part shows.
int RichTextBox::firstVisibleLine() const
{
    const QTextDocument *doc = document();
    const QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QVector<int> &starts = shownLineStarts();
    const qreal y = verticalScrollBar()->value();
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout->blockBoundingRect(doc->findBlockByNumber(middle)).top() <= y)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    const qreal top = layout->blockBoundingRect(block).top();
    int inBlock = 0;
    if (const QTextLayout *lines = block.layout()) {
        for (; inBlock + 1 < lines->lineCount(); ++inBlock) {
            const QTextLine line = lines->lineAt(inBlock);
            if (top + line.y() + line.height() > y)
                break;
        }
    }
    return starts.value(low) + inBlock;
}

int RichTextBox::lineCount() const
{
    return shownLineStarts().last();
}

void RichTextBox::scroll(Scroll step)
{
    QScrollBar *bar = verticalScrollBar();
    switch (step) {
    case Scroll::PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Scroll::PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Scroll::LineUp:
    case Scroll::LineDown:
        break;
    }
    // One shown line exactly: the bar's own step is a number of pixels,
    // which may skip a line or stop inside one.
    const int target = firstVisibleLine() + (step == Scroll::LineDown ? 1 : -1);
    const QVector<int> &starts = shownLineStarts();
    if (target < 0 || target >= starts.last())
        return;
    const int blockNumber = int(std::upper_bound(starts.begin(), starts.end(), target) - starts.begin()) - 1;
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (!block.isValid())
        return;
    qreal top = document()->documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout *lines = block.layout()) {
        const QTextLine line = lines->lineAt(target - starts.at(blockNumber));
        if (line.isValid())
            top += line.y();
    }
    bar->setValue(qCeil(top));
}

void RichTextBox::copySelection()
{
    copy();
}

void RichTextBox::pasteClipboard()
{
    paste();
}

void RichTextBox::takeFocus()
{
    setFocus();
}
