#include "InstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <limits>
#include <signal.h>

namespace {

const QString WindowLockPrefix = QStringLiteral("vorlesa-window-");

void neverStaleByAge(QLockFile &file)
{
    // A live holder keeps its lock however long it runs; only a holder
    // that is gone makes the lock stale. (QLockFile also treats a lock as
    // stale by age; its longest age is the best available.)
    file.setStaleLockTime(std::numeric_limits<int>::max());
}

// Read without taking the lock: a probe that took a free instance lock,
// however briefly, would make a start at that moment take the instance
// for running.
bool heldByLiveProcess(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QLockFile file(path);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!file.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

InstanceLock::InstanceLock(const QString &path)
    : m_path(path)
    , m_file(path)
{
    neverStaleByAge(m_file);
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

bool InstanceLock::othersRunning() const
{
    const auto own = [this](const QString &path) {
        return isHeld() && QFileInfo(path).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath();
    };
    const QString instance = defaultPath();
    if (!own(instance) && heldByLiveProcess(instance))
        return true;
    const QDir folder = QFileInfo(instance).absoluteDir();
    const QStringList windows =
        folder.entryList({WindowLockPrefix + QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    bool running = false;
    for (const QString &name : windows) {
        const QString path = folder.filePath(name);
        if (own(path))
            continue;
        if (heldByLiveProcess(path)) {
            running = true;
            continue;
        }
        // Left by a window whose process died: each process has its own
        // name, so taking it over here removes it without racing anyone.
        QLockFile stale(path);
        neverStaleByAge(stale);
        if (stale.tryLock(0))
            stale.unlock();
    }
    return running;
}

QString InstanceLock::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/vorlesa.lock");
}

QString InstanceLock::windowLockPath(qint64 pid)
{
    return QFileInfo(defaultPath()).absolutePath() + QLatin1Char('/') + WindowLockPrefix + QString::number(pid)
        + QStringLiteral(".lock");
}
