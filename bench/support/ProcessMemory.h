#pragma once

// Resident memory of this process and of the processes it started, read
// from /proc. Figures in KiB.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <unistd.h>

namespace ProcessMemory {

// The number after "<key>:" in a /proc file of "Key:   1234 kB" lines; -1
// when the file or the key is missing.
inline qint64 field(const QString &path, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = key + ':';
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

inline qint64 rss(qint64 pid) { return field(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS"); }
// This process alone, cheap enough to sample every few milliseconds.
inline qint64 ownRss() { return rss(::getpid()); }
inline qint64 pss(qint64 pid) { return field(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss"); }

inline qint64 parentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const QByteArray stat = file.readAll();
    const int close = stat.lastIndexOf(')');
    const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
    return rest.size() > 1 ? rest.at(1).toLongLong() : -1;
}

// Every living process descended from pid (the engine's zygote, renderer
// and GPU processes of this one).
inline QList<qint64> descendants(qint64 pid)
{
    QList<qint64> all, found{pid};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    QList<QPair<qint64, qint64>> parents;
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 p = entry.toLongLong(&ok);
        if (ok)
            parents.append({p, parentOf(p)});
    }
    for (int i = 0; i < found.size(); ++i) {
        for (const auto &pp : parents) {
            if (pp.second == found.at(i) && !found.contains(pp.first))
                found.append(pp.first);
        }
    }
    found.removeFirst();
    return found;
}

struct Figures
{
    qint64 rss = 0;          // this process
    qint64 pss = 0;
    qint64 helpers = 0;      // processes it started
    qint64 helpersPss = 0;
};

inline Figures ofSelf()
{
    const qint64 self = ::getpid();
    Figures f;
    f.rss = rss(self);
    f.pss = pss(self);
    for (qint64 child : descendants(self)) {
        ++f.helpers;
        f.helpersPss += qMax<qint64>(0, pss(child));
    }
    return f;
}

} // namespace ProcessMemory
