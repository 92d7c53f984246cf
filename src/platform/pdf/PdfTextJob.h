#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QThread;

// The text of a PDF file read on a worker thread, page by page: each page
// is handed on (pageRead, on this object's thread) as soon as it is read,
// so a reading can begin with the first page while the rest is read.
class PdfTextJob : public QObject
{
    Q_OBJECT
public:
    explicit PdfTextJob(QObject *parent = nullptr);
    // Stops a running job and waits for its thread.
    ~PdfTextJob() override;

    // Pages from firstPage (0-based; past the end: the last) to the end.
    void start(const QString &path, int firstPage = 0);
    void cancel() { m_cancelled = true; }
    bool isRunning() const { return m_thread != nullptr; }
    QString path() const { return m_path; }

    // After finished(): the pages read, in order, and why none could be.
    const QStringList &pages() const { return m_pages; }
    int pageCount() const { return m_pageCount; }
    QString error() const { return m_error; }
    // The pages together, one blank line between them.
    QString text() const;
    // No page held any text: a scan, most likely.
    bool hasNoText() const { return m_error.isEmpty() && text().trimmed().isEmpty(); }

signals:
    void pageRead(int index, const QString &text);
    void finished();

private:
    QString m_path;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancelled{false};
    QStringList m_pages;
    int m_pageCount = 0;
    QString m_error;
};
