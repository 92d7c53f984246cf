#include "PendingCharFormats.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

PendingCharFormats::PendingCharFormats(QTextDocument *document, QList<QTextCharFormat> formats, QList<Run> runs)
    : QObject(document)
    , m_formats(std::move(formats))
    , m_runs(std::move(runs))
    , m_characters(document->characterCount())
{
    connect(document, &QTextDocument::contentsChange, this, &PendingCharFormats::onContentsChange);
}

QTextDocument *PendingCharFormats::document() const
{
    return static_cast<QTextDocument *>(parent());
}

PendingCharFormats *PendingCharFormats::of(const QTextDocument *document)
{
    return document ? document->findChild<PendingCharFormats *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PendingCharFormats::complete(QTextDocument *document)
{
    PendingCharFormats *pending = of(document);
    if (!pending)
        return;
    pending->applyFor(std::numeric_limits<qint64>::max());
    delete pending;
}

void PendingCharFormats::discard(QTextDocument *document)
{
    delete of(document);
}

bool PendingCharFormats::applyFor(qint64 nanoseconds)
{
    if (isDone())
        return true;
    QTextDocument *doc = document();
    emit aboutToApply();
    const bool modified = doc->isModified();
    // Off, the document's own undo stack takes no step of it; switching it
    // off clears the stack, so only an empty one is (as is every stack of
    // a document nobody edited yet).
    const bool pauseUndo = doc->isUndoRedoEnabled() && !doc->isUndoAvailable() && !doc->isRedoAvailable();
    {
        // Nothing listening to the document takes this for an edit; its
        // layout hears of it all the same (Qt tells it directly), once for
        // the batch.
        const QSignalBlocker quiet(doc);
        if (pauseUndo)
            doc->setUndoRedoEnabled(false);
        QElapsedTimer clock;
        clock.start();
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        const int end = doc->characterCount() - 1;
        while (m_next < m_runs.size()) {
            const Run &run = m_runs[m_next++];
            if (run.length > 0 && run.position + run.length <= end) {
                cursor.setPosition(run.position);
                cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
                cursor.setCharFormat(m_formats.value(run.format));
            }
            if ((m_next & 63) == 0 && clock.nsecsElapsed() >= nanoseconds)
                break;
        }
        cursor.endEditBlock();
        if (pauseUndo)
            doc->setUndoRedoEnabled(true);
        doc->setModified(modified);
    }
    emit applied();
    return isDone();
}

void PendingCharFormats::onContentsChange(int from, int removed, int added)
{
    // The same characters in place (a format's change), or the whole text
    // told anew while its length stayed (a new layout says so): the runs
    // still name their text. A change the count does not bear out (one
    // made while the document was telling of another) leaves nothing to
    // go by: the rest stays unformatted rather than land elsewhere.
    const int before = m_characters;
    m_characters = document()->characterCount();
    if (removed == added || m_characters == before)
        return;
    if (m_characters - before != added - removed) {
        m_next = m_runs.size();
        return;
    }
    const int end = from + removed;
    const int shift = added - removed;
    auto first = std::lower_bound(m_runs.begin() + m_next, m_runs.end(), from,
                                  [](const Run &run, int at) { return run.position + run.length <= at; });
    for (auto it = first; it != m_runs.end(); ++it) {
        if (it->position >= end)
            it->position += shift;
        else
            it->length = 0;   // its text changed: left as it is now
    }
}
