#include "PdfTextJob.h"

#include "PdfText.h"

#include <QMetaObject>
#include <QThread>

PdfTextJob::PdfTextJob(QObject *parent)
    : QObject(parent)
{
}

PdfTextJob::~PdfTextJob()
{
    m_cancelled = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void PdfTextJob::start(const QString &path, int firstPage)
{
    if (m_thread)
        return;
    m_path = path;
    m_pages.clear();
    m_error.clear();
    m_pageCount = 0;
    m_cancelled = false;
    // Poppler's document lives and dies on the worker thread; the pages
    // cross to this thread one by one.
    m_thread = QThread::create([this, path, firstPage] {
        PdfText pdf(path);
        if (!pdf.isOpen()) {
            const QString error = pdf.error();
            QMetaObject::invokeMethod(this, [this, error] { m_error = error; }, Qt::QueuedConnection);
            return;
        }
        const int count = pdf.pageCount();
        QMetaObject::invokeMethod(this, [this, count] { m_pageCount = count; }, Qt::QueuedConnection);
        // A page past the end (the file lost pages since it was shown, or
        // the address names one it lacks) is read as the last.
        for (int i = qBound(0, firstPage, qMax(0, count - 1)); i < count && !m_cancelled; ++i) {
            const QString text = pdf.page(i);
            QMetaObject::invokeMethod(
                this,
                [this, i, text] {
                    m_pages.append(text);
                    emit pageRead(i, text);
                },
                Qt::QueuedConnection);
        }
    });
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        emit finished();
    });
    m_thread->start();
}

QString PdfTextJob::text() const
{
    QStringList kept;
    for (const QString &page : m_pages)
        if (!page.trimmed().isEmpty())
            kept.append(page);
    return kept.join(QStringLiteral("\n\n"));
}
