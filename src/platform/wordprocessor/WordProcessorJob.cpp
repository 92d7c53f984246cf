/*
 * start() runs the blocking conversion on a thread that writes m_result; workerDone() then clears
 * the thread away on this object's thread and emits finished(), after which the result may be
 * read.
 */
#include "WordProcessorJob.h"

#include <QThread>

WordProcessorJob::WordProcessorJob(QObject *parent)
    : QObject(parent)
{
}

WordProcessorJob::~WordProcessorJob()
{
    // Set before the wait, since the worker polls this flag; otherwise the wait could last as long
    // as the conversion.
    m_cancelled = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void WordProcessorJob::start(const QString &path, int timeLimitMs)
{
    if (m_thread)
        return;
    m_path = path;
    m_cancelled = false;
    m_result = {};
    m_thread = QThread::create([this, path, timeLimitMs] {
        m_result = WordProcessor::convertToText(path, timeLimitMs, &m_cancelled);
    });
    connect(m_thread, &QThread::finished, this, &WordProcessorJob::workerDone);
    m_thread->start();
}

void WordProcessorJob::workerDone()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    // Cleared before the signal, so that a slot may call start() again at once.
    m_thread = nullptr;
    emit finished();
}
