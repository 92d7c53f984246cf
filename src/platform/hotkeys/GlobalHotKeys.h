#pragma once

#include "HotKeyBackend.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <Qt>

class WindowProcedureChain;

// System-wide hot keys registered on one window: a registered key pressed
// in any program reaches that window's procedure chain as the hot-key
// message (WM_HOTKEY, wParam = the id) on the user-interface thread.
//
// The backend follows the session: the desktop portal's global shortcuts
// in a Wayland session that offers them, X11 key grabs on an X11 display
// (XWayland included); elsewhere registration fails.
class GlobalHotKeys : public QObject
{
    Q_OBJECT
public:
    explicit GlobalHotKeys(WindowProcedureChain &window, QObject *parent = nullptr);
    // For tests and special sessions: a backend of the caller's choice.
    GlobalHotKeys(WindowProcedureChain &window, HotKeyBackend *backend, QObject *parent = nullptr);
    // Releases whatever is still registered.
    ~GlobalHotKeys() override;

    // False when the key is held by another program or the session offers
    // no global keys. Registering an id again replaces its key.
    bool RegisterHotKey(int id, Qt::KeyboardModifiers modifiers, Qt::Key key);
    // RegisterHotKey for each, one outcome each in order; the window
    // system is asked about all of them at once.
    QList<bool> RegisterHotKeys(const QList<HotKeyBackend::Request> &keys);
    // False when id was not registered.
    bool UnregisterHotKey(int id);

    bool isRegistered(int id) const { return m_registered.contains(id); }
    // "x11", "portal" or "none".
    QString backendName() const { return m_backendName; }

private:
    void deliver(int id);

    WindowProcedureChain &m_window;
    HotKeyBackend *m_backend = nullptr;
    QString m_backendName;
    QSet<int> m_registered;
};
