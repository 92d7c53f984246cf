/*
 * Runs one file read at a time on a worker thread and reports back through queued calls and
 * signals. start() launches the worker, which fills the result members; workerDone() then joins it
 * and emits finished(), after which takeDocument() gives the document away once.
 */
#include "PlainTextLoadJob.h"

#include "DocumentFileLoader.h"

#include <QPointer>
#include <QTextDocument>
#include <QThread>

PlainTextLoadJob::PlainTextLoadJob(QObject *parent)
    : QObject(parent)
{
}

PlainTextLoadJob::~PlainTextLoadJob()
{
    cancel();
    if (m_thread) {
        // The worker uses this object's members, so it must have ended before they are destroyed.
        m_thread->wait();
        delete m_thread;
    }
}

void PlainTextLoadJob::cancel()
{
    m_cancelled = true;
}

void PlainTextLoadJob::start(const QString &path)
{
    if (m_thread)
        return;
    m_path = path;
    m_cancelled = false;
    m_document.reset();
    m_error.clear();
    QThread *target = thread();
    m_thread = QThread::create([this, path, target] {
        int lastPercent = -1;
        auto result = DocumentFileLoader::readDocument(path, [&](qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                QMetaObject::invokeMethod(this, [this, percent] { emit progress(percent); }, Qt::QueuedConnection);
            }
            return !m_cancelled.load();
        });
        // A QObject can only be moved away by the thread it lives in, so the worker does this.
        if (result.document)
            result.document->moveToThread(target);
        // Handed over before the thread ends; read once finished() is out.
        m_document = std::move(result.document);
        m_format = result.format;
        m_error = result.error;
    });
    connect(m_thread, &QThread::finished, this, &PlainTextLoadJob::workerDone);
    m_thread->start();
}

void PlainTextLoadJob::workerDone()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    // Cleared before finished() goes out, so a slot on that signal can call start() again.
    m_thread = nullptr;
    if (m_cancelled)
        m_document.reset();
    emit finished();
}

std::unique_ptr<QTextDocument> PlainTextLoadJob::takeDocument()
{
    return std::move(m_document);
}
