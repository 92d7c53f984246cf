#include "ClipboardReader.h"

#include "Clipboard.h"
#include "SettingsTable.h"
#include "mdlRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

namespace {

constexpr int kTickInterval = 2;
// Ticks that try a refused clipboard write again before it is given up.
constexpr int kWriteAttempts = 5;

// Identifies one version of the store file. QSettings replaces the file on
// every write, and a write of the value already stored moves the file's
// modification time on, so any write by any process changes the inode or
// the modification time.
struct StoreStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    static StoreStamp of(const QString &file)
    {
        StoreStamp stamp;
        struct stat info;
        if (::stat(QFile::encodeName(file).constData(), &info) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
        return stamp;
    }

    bool operator==(const StoreStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode
            && size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};

bool readRequestFlag()
{
    return SettingsTable::webRequest();
}

} // namespace

ClipboardReader::ClipboardReader(Clipboard *clipboard, QTimer *timer, AutoReadValue autoRead,
                                 ReadCommand readClipboard, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_timer(timer)
    , m_autoRead(std::move(autoRead))
    , m_readClipboard(std::move(readClipboard))
{
    if (m_timer->objectName().isEmpty())
        m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kTickInterval);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ClipboardReader::tick);
}

ClipboardReader::~ClipboardReader() = default;

void ClipboardReader::initialise()
{
    const QString text = m_clipboard->text();
    m_lastClipboardText = text.isEmpty() ? QString() : text + QLatin1Char(' ');

    connect(m_clipboard, &Clipboard::changed, this, &ClipboardReader::onClipboardChanged,
            Qt::UniqueConnection);
    if (!m_storeWatch) {
        m_storeWatch = new QFileSystemWatcher(this);
        connect(m_storeWatch, &QFileSystemWatcher::fileChanged, this, &ClipboardReader::onStoreChanged);
        connect(m_storeWatch, &QFileSystemWatcher::directoryChanged, this, &ClipboardReader::onStoreChanged);
    }
    watchStore();
    wake();
}

void ClipboardReader::wake()
{
    if (m_held) {
        m_tickDue = true;
        return;
    }
    if (!m_timer->isActive())
        m_timer->start();
}

void ClipboardReader::hold()
{
    if (m_held)
        return;
    m_held = true;
    // A tick already started waits as well.
    if (m_timer->isActive()) {
        m_timer->stop();
        m_tickDue = true;
    }
}

void ClipboardReader::release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_tickDue) {
        m_tickDue = false;
        wake();
    }
}

void ClipboardReader::adoptOwnCopy(const QString &text)
{
    if (!text.isEmpty())
        m_lastClipboardText = text;
}

void ClipboardReader::onClipboardChanged()
{
    // The mark and the emptying that the tick itself does change nothing
    // the next tick would act on. Any other change, a copy inside this
    // program included, is served like a copy elsewhere.
    if (m_marking)
        return;
    wake();
}

void ClipboardReader::onStoreChanged()
{
    watchStore();
    wake();
}

// Watches the store file and its folder; QSettings writes a new file and
// renames it over the old one, which only the folder's watch sees. While
// the folder does not exist yet, its nearest existing parent is watched so
// that the first write is seen too.
void ClipboardReader::watchStore()
{
    const QString file = mdlRegistry::storeFilePath();
    QStringList wanted;
    QDir folder = QFileInfo(file).absoluteDir();
    if (QFileInfo(file).exists())
        wanted << file;
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    wanted << folder.absolutePath();

    const QStringList watched = m_storeWatch->files() + m_storeWatch->directories();
    if (!watched.isEmpty())
        m_storeWatch->removePaths(watched);
    m_storeWatch->addPaths(wanted);
}

void ClipboardReader::tick()
{
    if (!finishRefusedWrite())
        return;

    const QString storeFile = mdlRegistry::storeFilePath();
    const StoreStamp readStamp = StoreStamp::of(storeFile);
    const bool request = readRequestFlag();

    if (!request && m_autoRead() != 1)
        return;

    QString text = m_clipboard->text();
    if (!text.isEmpty() && text != m_lastClipboardText) {
        m_readClipboard();
        const QString marked = text + QLatin1Char(' ');
        if (put(text, marked)) {
            m_lastClipboardText = m_clipboard->text();
            text = m_lastClipboardText;
        } else {
            m_lastClipboardText = marked;
        }
    }
    if (request) {
        put(text, QString());
        resetRequest([&] { return StoreStamp::of(storeFile) == readStamp; });
    }
}

bool ClipboardReader::write(const QString &content)
{
    m_marking = true;
    const bool done = content.isEmpty() ? m_clipboard->clear() : m_clipboard->setText(content);
    m_marking = false;
    return done;
}

bool ClipboardReader::put(const QString &over, const QString &content)
{
    if (write(content)) {
        m_refusedWrite.reset();
        return true;
    }
    m_refusedWrite = RefusedWrite{over, content, 0};
    wake();
    return false;
}

// A write the system refused (see Clipboard::setText) is tried again at
// the next ticks while the clipboard still holds the text it was to
// replace; a newer copy elsewhere cancels it. The text is not read again
// meanwhile. After a few refusals the text stays as it is and counts as
// read, so that it is not read over and over.
bool ClipboardReader::finishRefusedWrite()
{
    if (!m_refusedWrite)
        return true;
    const QString current = m_clipboard->text();
    if (current != m_refusedWrite->over) {
        m_refusedWrite.reset();
        return true;
    }
    if (write(m_refusedWrite->content)) {
        if (!m_refusedWrite->content.isEmpty())
            m_lastClipboardText = m_clipboard->text();
        m_refusedWrite.reset();
        return true;
    }
    if (++m_refusedWrite->attempts >= kWriteAttempts) {
        m_refusedWrite.reset();
        m_lastClipboardText = current;
        return true;
    }
    wake();
    return false;
}

// "Web" goes back to 0 only after a tick that saw it set, and only while
// the store is still the version that tick read, checked in the same turn
// of the store's writers as the write. When another process wrote the
// store in between (a new request perhaps), the flag is left as it is now
// and the next tick serves it again: a request is served twice rather than
// lost.
void ClipboardReader::resetRequest(const std::function<bool()> &storeUnchanged)
{
    bool unchanged = false;
    SettingsTable::clearWebRequestIf([&] { return unchanged = storeUnchanged(); });
    if (unchanged)
        return;
    if (readRequestFlag())
        wake();
}
