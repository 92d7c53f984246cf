#pragma once

#include <QLockFile>
#include <QString>

// The running instance's per-user lock in the runtime folder. The flag
// "Opened" says that an instance runs; the lock tells whether the process
// that set it is still alive, so a flag left by a process that died is
// recognised as stale.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &path = defaultPath());
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock unless a live process holds it; a lock left by a
    // process that ended is taken over. True while this object holds it.
    bool tryAcquire();
    bool isHeld() const { return m_file.isLocked(); }
    void release();

    // $XDG_RUNTIME_DIR/vorlesa.lock (Qt's runtime location).
    static QString defaultPath();

private:
    QLockFile m_file;
};
