#pragma once

#include "TextFileFormat.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QTextDocument;
class QThread;

// Reads a plain text file into a document of its own on a worker thread,
// so that the window goes on answering while a large file loads; the
// finished document is handed to this object's thread.
class PlainTextLoadJob : public QObject
{
    Q_OBJECT
public:
    explicit PlainTextLoadJob(QObject *parent = nullptr);
    // Cancels a running read and waits for the worker.
    ~PlainTextLoadJob() override;

    void start(const QString &path);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

    QString path() const { return m_path; }
    // After finished: the document (null when it could not be read or the
    // read was cancelled), its format and why it could not be read.
    std::unique_ptr<QTextDocument> takeDocument();
    TextFileFormat format() const { return m_format; }
    QString error() const { return m_error; }

signals:
    // Whole percent read, now and then.
    void progress(int percent);
    void finished();

private:
    void workerDone();

    QString m_path;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<QTextDocument> m_document;
    TextFileFormat m_format;
    QString m_error;
};
