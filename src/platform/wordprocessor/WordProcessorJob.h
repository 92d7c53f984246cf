#pragma once

#include "WordProcessor.h"

#include <QObject>
#include <atomic>

class QThread;

// One conversion to text on a worker thread, so that the window goes on
// answering while LibreOffice works; finished() comes on this object's
// thread.
class WordProcessorJob : public QObject
{
    Q_OBJECT
public:
    explicit WordProcessorJob(QObject *parent = nullptr);
    // Cancels a running conversion (LibreOffice is killed) and waits.
    ~WordProcessorJob() override;

    void start(const QString &path, int timeLimitMs = WordProcessor::DefaultTimeLimitMs);
    void cancel() { m_cancelled = true; }
    bool isRunning() const { return m_thread != nullptr; }

    QString path() const { return m_path; }
    // After finished(); an error that is empty means cancelled.
    const WordProcessor::Result &result() const { return m_result; }

signals:
    void finished();

private:
    void workerDone();

    QString m_path;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancelled{false};
    WordProcessor::Result m_result;
};
