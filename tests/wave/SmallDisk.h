#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A small disk of its own for a test: a tmpfs of a given size, mounted in
// a mount namespace private to the test process, so that writing past its
// size fails with "no space left" as on a real full disk, and nothing of
// it is seen outside the process.
//
// enterPrivateMounts() must run at the start of main, before any thread:
// as root it unshares the mounts alone, otherwise it first becomes root of
// a user namespace of its own. It returns false (and the tests that need a
// small disk skip) where neither is allowed.
class SmallDisk
{
public:
    static bool enterPrivateMounts()
    {
        static const bool entered = [] {
            const uid_t uid = geteuid();
            const gid_t gid = getegid();
            if (uid == 0) {
                if (unshare(CLONE_NEWNS) != 0)
                    return false;
            } else {
                if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                    return false;
                if (!writeFile("/proc/self/setgroups", "deny")
                    || !writeFile("/proc/self/uid_map", QByteArray::number(uid) + " " + QByteArray::number(uid) + " 1")
                    || !writeFile("/proc/self/gid_map", QByteArray::number(gid) + " " + QByteArray::number(gid) + " 1"))
                    return false;
            }
            // Mounts made here stay here.
            return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return entered;
    }
    static bool available() { return enterPrivateMounts(); }

    explicit SmallDisk(qint64 bytes)
    {
        if (!available() || !m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        m_mounted = mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    static bool writeFile(const char *path, const QByteArray &text)
    {
        const int fd = open(path, O_WRONLY);
        if (fd < 0)
            return false;
        const bool ok = write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        return ok;
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
