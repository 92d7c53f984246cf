#include "Startup.h"

#include "FillThreads.h"
#include "FontCatalogue.h"
#include "ImageFormats.h"
#include "InstanceLock.h"
#include "SessionBus.h"
#include "SettingsTable.h"
#include "WarmerPool.h"
#include "frmMain.h"
#include "openmsg.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cmath>

Startup::Startup(const QString &commandLine, QObject *parent)
    : QObject(parent)
    , m_commandLine(commandLine)
{
}

Startup::~Startup()
{
    delete m_dialog;
    delete m_mainWindow;
}

frmMain *Startup::mainWindow() const
{
    return m_mainWindow;
}

openmsg *Startup::dialog() const
{
    return m_dialog;
}

bool Startup::hasWindows() const
{
    return m_mainWindow || m_dialog;
}

bool Startup::isClipboardRequest(const QString &commandLine)
{
    // Compared as a number, as the command line's whole text.
    const QString text = commandLine.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && std::isfinite(number) && number == 300.0;
}

QString Startup::commandLineOf(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

bool Startup::serveAsMessenger(const QString &commandLine)
{
    if (!isClipboardRequest(commandLine) || !SettingsTable::opened())
        return false;
    // Taken, the lock shows the flag stale: this process becomes the
    // instance, and takes the lock again as such.
    // Free, it may still leave a main window of another start running,
    // which serves the request as well.
    InstanceLock lock;
    if (lock.tryAcquire() && !lock.othersRunning())
        return false;
    SettingsTable::setWebRequest(true);
    return true;
}

void Startup::Main()
{
    CheckRunningInstance();
}

void Startup::CheckRunningInstance()
{
    const bool clipboardRequest = isClipboardRequest(m_commandLine);
    if (instanceRunning()) {
        if (clipboardRequest) {
            m_role = Role::Messenger;
            SettingsTable::setWebRequest(true);
            return;
        }
        m_role = Role::SecondStart;
        showOpenMsg();
        return;
    }

    m_role = Role::RunningInstance;
    // The main window's first accessible name brings up accessibility,
    // which waits for the session bus, its first text waits for the font
    // catalogue, and its first look at the clipboard for the image formats:
    // all are fetched while it is built. The catalogue and the formats one
    // after the other: where cores are few, loading the plugins beside the
    // catalogue slowed the catalogue, which the window needs first. The
    // application's end waits for the pool.
    SessionBus::connectAhead();
    WarmerPool::instance()->start([] {
        FontCatalogue::read();
        ImageFormats::load();
    });
    m_lock.tryAcquire();
    // Until the window is on screen (or gone before).
    FillThreads::hold();
    frmMain *window = loadMainWindow();
    connect(window, &QObject::destroyed, this, &FillThreads::release);
    if (clipboardRequest) {
        window->showMinimized();
        FillThreads::release();
        SettingsTable::setWebRequest(true);
        markOpened();
        return;
    }
    connect(window, &frmMain::shownOnScreen, this, &FillThreads::release, Qt::SingleShotConnection);
    // The flag's write waits for the disk; it would hold the window's first
    // paint back.
    connect(window, &frmMain::shownOnScreen, this, &Startup::markOpened, Qt::SingleShotConnection);
    window->show();
}

void Startup::markOpened()
{
    SettingsTable::setOpened(true);
}

bool Startup::instanceRunning()
{
    const bool opened = SettingsTable::opened();
    if (!opened)
        return false;
    // A running instance holds the lock; when it can be taken, the flag was
    // left by a process that ended without unloading its main window,
    // unless a main window opened beside that instance still runs.
    if (!m_lock.tryAcquire())
        return true;
    if (!m_lock.othersRunning())
        return false;
    m_lock.release();
    return true;
}

bool Startup::othersRunning() const
{
    return m_windowLock ? m_windowLock->othersRunning() : m_lock.othersRunning();
}

frmMain *Startup::loadMainWindow()
{
    frmMain *window = m_factory ? m_factory() : new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The last main window of all takes the flag down.
    window->setOthersRunning([this] { return othersRunning(); });
    m_mainWindow = window;
    connect(window, &QObject::destroyed, this, [this] {
        // Said while the window is still being taken apart.
        m_mainWindow = nullptr;
        // The instance ends with its main window.
        if (m_role == Role::RunningInstance)
            m_lock.release();
        m_windowLock.reset();
        onWindowGone();
    });
    return window;
}

void Startup::showOpenMsg()
{
    m_dialog = new openmsg;
    connect(m_dialog, &openmsg::newWindowRequested, this, [this] {
        // A second main window in this process, known to the others by its
        // own lock. The flag is up already, unless the instance ended
        // meanwhile; then this window is what the flag now stands for.
        if (m_mainWindow)
            return;
        m_windowLock = std::make_unique<InstanceLock>(InstanceLock::windowLockPath(QCoreApplication::applicationPid()));
        m_windowLock->tryAcquire();
        frmMain *window = loadMainWindow();
        connect(window, &frmMain::shownOnScreen, this, [] {
            if (!SettingsTable::opened())
                SettingsTable::setOpened(true);
        }, Qt::SingleShotConnection);
        window->show();
    });
    connect(m_dialog, &QObject::destroyed, this, [this] {
        m_dialog = nullptr;
        onWindowGone();
    });
    m_dialog->show();
}

void Startup::onWindowGone()
{
    if (!hasWindows())
        emit finished();
}
