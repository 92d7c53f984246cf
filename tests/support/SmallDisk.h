#pragma once

#include "ChildRun.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A small disk for the writes that must fail on a full one: a tmpfs of a
// few KiB, mounted in a mount namespace private to the test, so the
// machine's mounts never change. As root the test gets a mount namespace;
// otherwise a user namespace as well, in which it may mount. Either a child
// process runs one test function of this very program in such a namespace
// (run(); ChildRun's convention: it skips itself in the normal run), or the
// whole test program enters one at the start of main (enterPrivateMounts()).
class SmallDisk
{
public:
    // The whole process in a namespace of its own: call it at the start of
    // main, before any thread. False (and the small disks skip) where
    // neither namespace is allowed.
    static bool enterPrivateMounts()
    {
        static const bool entered = [] {
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (uid == 0) {
                if (::unshare(CLONE_NEWNS) != 0)
                    return false;
            } else {
                if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                    return false;
                if (!writeFile("/proc/self/setgroups", "deny")
                    || !writeFile("/proc/self/uid_map", QByteArray::number(uid) + " " + QByteArray::number(uid) + " 1")
                    || !writeFile("/proc/self/gid_map", QByteArray::number(gid) + " " + QByteArray::number(gid) + " 1"))
                    return false;
            }
            // Mounts made here stay here.
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return entered;
    }

    // In the parent: runs testFunction in such a child. skipReason is set
    // when this machine gives no namespace or the child could not mount.
    static ChildRun run(const char *testFunction, QString *skipReason)
    {
        ChildRun result;
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty()) {
            *skipReason = QStringLiteral("unshare(1) is not installed: no private mount namespace");
            return result;
        }
        const QStringList flags = ::geteuid() == 0 ? QStringList{QStringLiteral("-m")}
                                                   : QStringList{QStringLiteral("-r"), QStringLiteral("-m")};
        QProcess probe;
        probe.start(unshare, flags + QStringList{QStringLiteral("true")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            *skipReason = QStringLiteral("neither root nor user namespaces: no small disk can be mounted (%1)")
                              .arg(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed());
            return result;
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORLESA_CHILD_RUN"), QStringLiteral("1"));
        // In a user namespace the child is root, which the web engine's
        // sandbox refuses.
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(unshare, flags + QStringList{QCoreApplication::applicationFilePath(), QString::fromLatin1(testFunction)});
        if (!child.waitForFinished(240000)) {
            child.kill();
            child.waitForFinished();
        }
        result.status = child.exitStatus();
        result.exitCode = child.exitCode();
        result.output = child.readAll();
        if (const qsizetype at = result.output.indexOf(SkipMark); at >= 0)
            *skipReason = QString::fromLocal8Bit(result.output.mid(at, result.output.indexOf('\n', at) - at));
        return result;
    }

    // Whether the child passed every row of testFunction; if not, its whole
    // output goes to the log (a failure message would cut it short).
    static bool passed(const ChildRun &child, const char *testFunction)
    {
        const bool ok = child.status == QProcess::NormalExit && child.exitCode == 0
                        && child.output.contains(QByteArray("::") + testFunction + '(')
                        && !child.output.contains("FAIL!  : ");
        if (!ok)
            qWarning().noquote() << "The child's output:\n" << QString::fromLocal8Bit(child.output);
        return ok;
    }

    // In the child, or after enterPrivateMounts(): mounts a tmpfs of kib
    // KiB over folder.
    SmallDisk(const QString &folder, int kib)
        : m_path(folder), m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0777";
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    QStringList files() const { return QDir(m_path).entryList(QDir::Files | QDir::Hidden); }
    // Why the mount failed; the child skips with it, marked for the parent.
    QString skipMessage() const { return QString::fromLatin1(SkipMark) + m_error; }

    // Takes every block that is left, with a file of its own.
    bool fill() const
    {
        const QByteArray path = m_folder + "/.fuellung";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, '\0');
        int failure = 0;
        for (;;) {
            if (::write(fd, block.constData(), size_t(block.size())) < 0) {
                failure = errno;
                break;
            }
        }
        // What does not fill a block goes byte by byte.
        while (::write(fd, block.constData(), 1) == 1) {
        }
        ::close(fd);
        return failure == ENOSPC;
    }

    static constexpr const char *SkipMark = "no small disk: ";

private:
    static bool writeFile(const char *path, const QByteArray &text)
    {
        const int fd = ::open(path, O_WRONLY);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        return ok;
    }

    QString m_path;
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_error;
};
