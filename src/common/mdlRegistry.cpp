#include "mdlRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace mdlRegistry {
namespace {

QString settingsKey(const QString &path)
{
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key;
}

// QSettings writes C0 controls as escapes, so a raw one is damage; DEL and
// the C1 controls it writes as they are, and they belong to the value.
bool hasControlCharacter(QStringView line)
{
    for (const QChar c : line) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

// The store's text as far as it can still be trusted: lines that are not
// UTF-8, carry control characters or are neither a section, a value nor a
// comment are dropped, and a section line missing its bracket is closed.
// Anything dropped or mended makes the file damaged.
struct StoreText
{
    bool damaged = false;
    QByteArray sound;
};

StoreText inspect(const QByteArray &bytes)
{
    StoreText text;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines.at(i);
        if (raw.endsWith('\r'))
            raw.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = utf8.decode(raw);
        const QString trimmed = line.trimmed();
        if (utf8.hasError() || hasControlCharacter(line)) {
            text.damaged = true;
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'))) {
            text.sound += raw + '\n';
        } else if (trimmed.startsWith(QLatin1Char('['))) {
            if (trimmed.contains(QLatin1Char(']'))) {
                text.sound += raw + '\n';
            } else {
                text.damaged = true;
                if (trimmed.size() > 1)
                    text.sound += trimmed.toUtf8() + "]\n";
            }
        } else if (trimmed.indexOf(QLatin1Char('=')) > 0) {
            text.sound += raw + '\n';
        } else {
            text.damaged = true;
        }
    }
    return text;
}

bool readFile(const QString &file, QByteArray *bytes)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    *bytes = in.readAll();
    return true;
}

bool writeFile(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

bool parsesCleanly(const QString &file)
{
    QSettings store(file, QSettings::IniFormat);
    return store.status() == QSettings::NoError;
}

// The values a damaged store still holds, as QSettings reads its sound lines.
void salvage(const QByteArray &sound, const QTemporaryDir &scratch, QSettings::SettingsMap *values)
{
    const QString file = scratch.filePath(QStringLiteral("salvaged.ini"));
    if (!writeFile(file, sound))
        return;
    QSettings store(file, QSettings::IniFormat);
    const QStringList keys = store.allKeys();
    for (const QString &key : keys)
        values->insert(key, store.value(key));
}

// The store holds the web history: like a browser's, it is its owner's
// alone. A file made 0600 before QSettings first writes it stays so, since
// QSettings saves through QSaveFile, which keeps the file's permissions.
void keepPrivate(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

// The damaged bytes, byte for byte, in a new file only the owner may read.
bool writePrivateCopy(const QString &file, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool whole = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !whole) {
        QFile::remove(file);
        return false;
    }
    return true;
}

QString damagedCopyPath(const QString &file)
{
    const QString stem = file + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString candidate = stem;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// A store that cannot be read whole is copied aside byte for byte, and the
// values that can still be read are written back in sound form, so the
// write that follows loses nothing the user might still need. The store's
// lock (the one QSettings takes) keeps other processes out meanwhile.
void mendDamagedStore(const QString &file)
{
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.lock())
        return;
    QByteArray bytes;
    if (!readFile(file, &bytes))
        return;
    const StoreText text = inspect(bytes);
    if (!text.damaged && parsesCleanly(file))
        return; // another process mended it first

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return;
    QSettings::SettingsMap values;
    salvage(text.sound, scratch, &values);
    const QString mendedFile = scratch.filePath(QStringLiteral("mended.ini"));
    {
        QSettings mended(mendedFile, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            mended.setValue(it.key(), it.value());
        mended.sync();
    }
    QByteArray mendedBytes;
    if (!values.isEmpty() && !readFile(mendedFile, &mendedBytes))
        return;
    if (!writePrivateCopy(damagedCopyPath(file), bytes))
        return; // without a copy the damaged file stays as it is
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(mendedBytes);
        out.commit();
    }
}

} // namespace

QString storeFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Vorlesa/registry.ini");
}

QString ReadRegValue(const QString &path, const QString &defaultValue)
{
    const QString file = storeFilePath();
    if (!QFileInfo(file).isFile())
        return defaultValue;
    QByteArray bytes;
    if (!readFile(file, &bytes))
        return defaultValue;
    const StoreText text = inspect(bytes);
    QVariant value;
    if (!text.damaged && parsesCleanly(file)) {
        value = QSettings(file, QSettings::IniFormat).value(settingsKey(path));
    } else {
        QTemporaryDir scratch;
        QSettings::SettingsMap values;
        if (scratch.isValid())
            salvage(text.sound, scratch, &values);
        value = values.value(settingsKey(path));
    }
    if (!value.isValid())
        return defaultValue;
    const QString result = value.toString();
    return result.isEmpty() ? defaultValue : result;
}

namespace {

// Writers of the store take turns through a kernel lock on a file beside
// it before QSettings takes its own lock file. QSettings waits for its lock
// by sleeping ever longer (up to seconds between tries), so fifty processes
// writing at once (fifty "vorlesa 300") took up to a minute; the kernel
// hands this lock to the next waiter the moment it is free, and the lock
// file QSettings takes after it is then always free.
class WriterTurn
{
public:
    explicit WriterTurn(const QString &store)
        : m_fd(::open(QFile::encodeName(store + QStringLiteral(".writer")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~WriterTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets go of the lock
    }
    WriterTurn(const WriterTurn &) = delete;
    WriterTurn &operator=(const WriterTurn &) = delete;

private:
    int m_fd;
};

bool modificationTime(const QString &file, timespec *time)
{
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return false;
    *time = info.st_mtim;
    return true;
}

qint64 wholeMilliseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// Moves the store's modification time past the millisecond of the version
// before it (at least to now). QSettings in a running process takes a file
// of the same size and the same millisecond as the one it read before as
// unchanged and answers from its copy: a request written within that
// millisecond by another process ("Web" going from 0 to 1, same size) was
// never seen. Readers that tell versions apart by the times in nanoseconds
// (the running instance's clipboard reader) see the move as well. False
// where the file system keeps no finer times than seconds.
bool moveModificationTimePast(const QString &file, const timespec &previous)
{
    const auto movedPast = [&] {
        timespec current;
        return modificationTime(file, &current) && wholeMilliseconds(current) > wholeMilliseconds(previous);
    };
    if (movedPast())
        return true;
    timespec next;
    ::clock_gettime(CLOCK_REALTIME, &next);
    if (wholeMilliseconds(next) <= wholeMilliseconds(previous)) {
        const qint64 ms = wholeMilliseconds(previous) + 1;
        next.tv_sec = time_t(ms / 1000);
        next.tv_nsec = long(ms % 1000) * 1000000;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, next};
    return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0 && movedPast();
}

void writeValue(const QString &path, const QVariant &value, const std::function<bool()> &wanted = {})
{
    const QString file = storeFilePath();
    const QFileInfo info(file);
    if (info.exists() && !info.isFile())
        return;
    QDir().mkpath(info.absolutePath());
    const WriterTurn turn(file);
    if (wanted && !wanted())
        return;
    if (info.exists()) {
        QByteArray bytes;
        if (readFile(file, &bytes) && (inspect(bytes).damaged || !parsesCleanly(file)))
            mendDamagedStore(file);
    }
    timespec previous = {0, 0};
    const bool existed = modificationTime(file, &previous);
    keepPrivate(file);
    QSettings store(file, QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return; // still unreadable (no copy could be kept): leave it alone
    const QString key = settingsKey(path);
    // The same value again (fifty "vorlesa 300" at once each set the
    // request): rewriting the file, with its two waits for the disk, would
    // make every writer after it wait as well.
    const QVariant stored = store.value(key);
    if (existed && stored.isValid() && stored.toString() == value.toString()
        && moveModificationTimePast(file, previous))
        return;
    store.setValue(key, value);
    store.sync();
    if (existed)
        moveModificationTimePast(file, previous);
}

} // namespace

void WriteRegString(const QString &path, const QString &text)
{
    writeValue(path, text);
}

void WriteRegDword(const QString &path, qint16 number)
{
    writeValue(path, static_cast<int>(number));
}

void WriteRegDwordIf(const QString &path, qint16 number, const std::function<bool()> &wanted)
{
    writeValue(path, static_cast<int>(number), wanted);
}

} // namespace mdlRegistry
