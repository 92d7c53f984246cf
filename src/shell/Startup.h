#pragma once

#include "InstanceLock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class frmMain;
class openmsg;

// The program's entry: decides from the instance flag "Opened" and the
// command line whether this process is the running instance (it loads the
// main window), a messenger (it leaves the clipboard request "Web" for the
// running instance and ends) or a second start (it shows openmsg).
//
// The process lives as long as a window of it is loaded: finished() says
// that the last one is gone.
class Startup : public QObject
{
    Q_OBJECT
public:
    enum class Role { NotDecided, RunningInstance, Messenger, SecondStart };

    // Makes the main window (its load handling runs in its constructor);
    // empty means a plain frmMain.
    using MainWindowFactory = std::function<frmMain *()>;

    explicit Startup(const QString &commandLine, QObject *parent = nullptr);
    ~Startup() override;

    void setMainWindowFactory(MainWindowFactory factory) { m_factory = std::move(factory); }

    // Decides the role and starts it; returns at once.
    void Main();

    Role role() const { return m_role; }
    frmMain *mainWindow() const;
    openmsg *dialog() const;
    bool hasWindows() const;
    bool holdsInstanceLock() const { return m_lock.isHeld(); }

    // Whether the command line asks for the clipboard to be read: the
    // number 300, also with blanks around it.
    static bool isClipboardRequest(const QString &commandLine);
    // The whole argument text of a process: its arguments after the
    // program, separated by blanks.
    static QString commandLineOf(const QStringList &arguments);

    // A clipboard request while an instance runs needs nothing but one
    // write to the store: served here before the process makes its
    // application object, which would connect to the display and read the
    // font configuration for nothing. False when the process has more to
    // do (no request, or no live instance to serve it).
    static bool serveAsMessenger(const QString &commandLine);

signals:
    // The last window of this process is gone.
    void finished();

private:
    void CheckRunningInstance();
    bool instanceRunning();
    // Whether a main window of another start runs besides this process's.
    bool othersRunning() const;
    void markOpened();
    frmMain *loadMainWindow();
    void showOpenMsg();
    void onWindowGone();

    QString m_commandLine;
    MainWindowFactory m_factory;
    Role m_role = Role::NotDecided;
    InstanceLock m_lock;
    // Held by a main window opened beside the instance.
    std::unique_ptr<InstanceLock> m_windowLock;
    QPointer<frmMain> m_mainWindow;
    QPointer<openmsg> m_dialog;
};
