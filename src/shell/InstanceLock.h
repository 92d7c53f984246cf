#pragma once

#include <QLockFile>
#include <QString>

// The running instance's per-user lock in the runtime folder. The flag
// "Opened" says that an instance runs; the lock tells whether the process
// that set it is still alive, so a flag left by a process that died is
// recognised as stale.
//
// A main window opened beside the instance ("Neues Fenster öffnen") holds a
// window lock of its own, named after its process: the flag stays up while
// any of them runs, whichever closes first.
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

    // Whether a main window other than this holder's runs: a live holder of
    // the instance's lock or of a window lock, this object not counted.
    bool othersRunning() const;

    // $XDG_RUNTIME_DIR/vorlesa.lock (Qt's runtime location).
    static QString defaultPath();
    // The window lock of the process pid, beside the instance's lock.
    static QString windowLockPath(qint64 pid);

private:
    QString m_path;
    QLockFile m_file;
};
