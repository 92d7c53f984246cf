#pragma once

#include <QList>
#include <QObject>
#include <QTextCharFormat>

class QTextDocument;

// Character formats a document's maker left to be set later (a long
// e-book's bold and italic words past its beginning: Qt sets a format in
// about a microsecond a run), carried as the document's child. The box that
// shows the document sets them in slices once it has painted; whatever
// changes the document or needs it whole (an edit, a format command, a
// save, a print) calls complete() first.
//
// Setting them is no edit: the document's signals are held, so neither
// the change mark nor an undo history nor a view's caret hears of it; the
// document's modified flag stays as it was, and its own undo stack (off in
// the box) takes no step while it is empty. A change of the text that
// still comes first (one past every guard) moves the runs after it with
// their text and drops those it touched: a format never lands on other
// text. The object goes with its document.
class PendingCharFormats : public QObject
{
    Q_OBJECT

public:
    struct Run
    {
        int position;
        int length;
        int format;   // in formats
    };
    // runs in document order, not overlapping.
    PendingCharFormats(QTextDocument *document, QList<QTextCharFormat> formats, QList<Run> runs);

    static PendingCharFormats *of(const QTextDocument *document);
    // Sets every format still pending on document, if any, and goes.
    static void complete(QTextDocument *document);
    // Drops them: the document's text is replaced.
    static void discard(QTextDocument *document);

    // Sets runs in order for about nanoseconds; true when none remain
    // (the caller then deletes the object).
    bool applyFor(qint64 nanoseconds);
    bool isDone() const { return m_next >= m_runs.size(); }
    qsizetype remaining() const { return m_runs.size() - m_next; }

signals:
    // Around every batch that is set, for a view to keep its place.
    void aboutToApply();
    void applied();

private:
    QTextDocument *document() const;
    void onContentsChange(int from, int removed, int added);

    QList<QTextCharFormat> m_formats;
    QList<Run> m_runs;
    qsizetype m_next = 0;
    int m_characters;   // the document's, at the last change heard of
};
