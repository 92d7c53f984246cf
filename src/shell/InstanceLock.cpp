#include "InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

#include <limits>

InstanceLock::InstanceLock(const QString &path)
    : m_file(path)
{
    // A live holder keeps its lock however long it runs; only a holder
    // that is gone makes the lock stale. (QLockFile also treats a lock as
    // stale by age; its longest age is the best available.)
    m_file.setStaleLockTime(std::numeric_limits<int>::max());
}

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::tryAcquire()
{
    if (m_file.isLocked())
        return true;
    return m_file.tryLock(0);
}

void InstanceLock::release()
{
    if (m_file.isLocked())
        m_file.unlock();
}

QString InstanceLock::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/vorlesa.lock");
}
