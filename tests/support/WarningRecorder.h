#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Keeps every warning the process logs while it is installed, also those of
// other threads (the speech engine's worker), and passes them on as before.
class WarningRecorder
{
public:
    WarningRecorder() { s_previous = qInstallMessageHandler(&record); }
    ~WarningRecorder() { qInstallMessageHandler(s_previous); }
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    static QStringList warnings()
    {
        const QMutexLocker lock(&s_lock);
        return s_warnings;
    }
    static void clear()
    {
        const QMutexLocker lock(&s_lock);
        s_warnings.clear();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg) {
            const QMutexLocker lock(&s_lock);
            s_warnings << message;
        }
        s_previous(type, context, message);
    }

    static inline QMutex s_lock;
    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};
