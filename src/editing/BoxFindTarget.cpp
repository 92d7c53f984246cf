/*
 * Carries searching, selecting and replacing over to a text box. find leaves its match selected,
 * so the selection getters and insertText then work on that match. The box is held weakly: once it
 * is destroyed, find returns -1, the getters give zero or empty text, and the other calls do
 * nothing.
 */
#include "BoxFindTarget.h"

#include "RichTextBox.h"

#include <QTextDocument>

BoxFindTarget::BoxFindTarget(RichTextBox *box, Insert insert)
    : m_box(box), m_insert(std::move(insert))
{
}

int BoxFindTarget::find(const QString &text, int start, int options)
{
    if (!m_box || text.isEmpty() || start < 0 || start > m_box->TextLength())
        return -1;
    QTextDocument::FindFlags flags;
    if (options & MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options & WholeWord)
        flags |= QTextDocument::FindWholeWords;
    // The box's offsets and the document's positions are converted both ways, so callers deal in
    // offsets alone.
    const QTextCursor match = m_box->document()->find(text, m_box->positionFromOffset(start), flags);
    if (match.isNull())
        return -1;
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
    // Without an insert function the text replaces the selection in the box directly.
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
