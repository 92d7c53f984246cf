/*
 * Runs the find dialog's searches and replacements on a text box. Callers give and receive box
 * offsets, which count a line break as two characters, while QTextDocument searches by its own
 * positions, so each search converts on the way in and back out. A match is handed on as the box's
 * selection, which the selection getters and insertText then work on. Once the box is destroyed
 * the QPointer is null and the calls find, return and change nothing.
 */
#include "BoxFindTarget.h"

#include "RichTextBox.h"

#include <QTextDocument>

namespace {
// Options 6 (2 + 4) sets both flags. FindBackward is never set, so searches run forward.
QTextDocument::FindFlags findFlags(int options)
{
    QTextDocument::FindFlags flags;
    if (options & FindTarget::MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options & FindTarget::WholeWord)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}
} // namespace

BoxFindTarget::BoxFindTarget(RichTextBox *box, Insert insert, ReplaceRanges replaceRanges)
    : m_box(box), m_insert(std::move(insert)), m_replaceRanges(std::move(replaceRanges))
{
}

int BoxFindTarget::find(const QString &text, int start, int options)
{
    if (!m_box || text.isEmpty() || start < 0 || start > m_box->TextLength())
        return -1;
    const QTextDocument::FindFlags flags = findFlags(options);
    const QTextCursor match = m_box->document()->find(text, m_box->positionFromOffset(start), flags);
    if (match.isNull())
        return -1;
    // With "a\r\nb" a match on "b" has document position 2 but box offset 3.
    const int offset = m_box->offsetFromPosition(match.selectionStart());
    const int end = m_box->offsetFromPosition(match.selectionEnd());
    m_box->setSelStart(offset);
    m_box->setSelLength(end - offset);
    return offset;
}

int BoxFindTarget::selStart() const
{
    return m_box ? m_box->SelStart() : 0;
}

int BoxFindTarget::selLength() const
{
    return m_box ? m_box->SelLength() : 0;
}

QString BoxFindTarget::selText() const
{
    return m_box ? m_box->SelText() : QString();
}

void BoxFindTarget::insertText(const QString &text)
{
    if (!m_box)
        return;
    if (m_insert)
        m_insert(text);
    else
        m_box->setSelText(text);
}

void BoxFindTarget::focusBox()
{
    if (m_box)
        m_box->setFocus();
}

qint64 BoxFindTarget::replaceAll(const QString &text, const QString &replacement, int options)
{
    if (!m_box || text.isEmpty())
        return 0;
    // Each search goes on after the match before, as when the matches are
    // replaced one by one: a replacement is never searched again.
    QTextDocument *doc = m_box->document();
    const QTextDocument::FindFlags flags = findFlags(options);
    QList<EditableText::Range> ranges;
    int position = 0;
    // Inside an edit block a match's cursor is made without measuring its
    // place on the laid-out line, which costs more than the search itself.
    QTextCursor quiet(doc);
    // The block must be closed again before the replacements below start.
    quiet.beginEditBlock();
    for (;;) {
        const QTextCursor match = doc->find(text, position, flags);
        if (match.isNull())
            break;
        const int start = m_box->offsetFromPosition(match.selectionStart());
        ranges.append({start, m_box->offsetFromPosition(match.selectionEnd()) - start});
        // Matches can't overlap: "aa" in "aaa" gives one range, 0 to 2, and the search resumes at
        // 2. The position + 1 makes each pass advance, so the loop ends.
        position = qMax(match.selectionEnd(), position + 1);
    }
    quiet.endEditBlock();
    if (ranges.isEmpty())
        return 0;
    // The ranges are ascending offsets into the text before any replacement; whoever replaces them
    // must allow for the shift.
    if (m_replaceRanges)
        m_replaceRanges(ranges, replacement);
    else
        m_box->replaceRanges(ranges, replacement);
    return ranges.size();
}
