/*
 * Picks one hot key backend at construction and passes its activations to the window as WM_HOTKEY.
 * Registering records in m_registered the ids the backend granted, and that set decides what is
 * released and which activations get through.
 */
#include "GlobalHotKeys.h"

#include "NoHotKeyBackend.h"
#include "PortalHotKeyBackend.h"
#include "WindowProcedureChain.h"
#include "X11HotKeyBackend.h"

#include <QGuiApplication>

namespace {

bool isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

GlobalHotKeys::GlobalHotKeys(WindowProcedureChain &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    // Under XWayland, X11 grabs see keys only while an X11 window has the
    // focus; the portal, where offered, sees them everywhere.
    if (isWaylandSession() && PortalHotKeyBackend::available()) {
        m_backend = new PortalHotKeyBackend(this);
        m_backendName = QStringLiteral("portal");
    } else if (X11HotKeyBackend::available()) {
        m_backend = new X11HotKeyBackend(this);
        m_backendName = QStringLiteral("x11");
    } else {
        m_backend = new NoHotKeyBackend(this);
        m_backendName = QStringLiteral("none");
    }
    connect(m_backend, &HotKeyBackend::activated, this, &GlobalHotKeys::deliver);
}

GlobalHotKeys::GlobalHotKeys(WindowProcedureChain &window, HotKeyBackend *backend, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_backend(backend)
    , m_backendName(QStringLiteral("custom"))
{
    // Takes ownership: the backend is deleted with this object.
    m_backend->setParent(this);
    connect(m_backend, &HotKeyBackend::activated, this, &GlobalHotKeys::deliver);
}

GlobalHotKeys::~GlobalHotKeys()
{
    // The backend is a child, deleted only by QObject's destructor after this body, so it can
    // still be called here.
    for (int id : std::as_const(m_registered))
        m_backend->release(id);
}

bool GlobalHotKeys::RegisterHotKey(int id, Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return RegisterHotKeys({{id, modifiers, key}}).value(0);
}

QList<bool> GlobalHotKeys::RegisterHotKeys(const QList<HotKeyBackend::Request> &keys)
{
    // An id already held is released before it is grabbed anew. If the new grab is refused, the
    // old key is gone as well.
    for (const HotKeyBackend::Request &key : keys)
        UnregisterHotKey(key.id);
    const QList<bool> granted = m_backend->grabAll(keys);
    // value() counts an answer missing from a shorter list as refused.
    for (int i = 0; i < keys.size(); ++i)
        if (granted.value(i))
            m_registered.insert(keys[i].id);
    return granted;
}

bool GlobalHotKeys::UnregisterHotKey(int id)
{
    // An id that was never granted does not reach the backend.
    if (!m_registered.remove(id))
        return false;
    m_backend->release(id);
    return true;
}

void GlobalHotKeys::deliver(int id)
{
    // Drops activations for ids not held, such as one arriving after its release.
    if (m_registered.contains(id))
        m_window.SendMessage(WindowMessages::WM_HOTKEY, static_cast<quintptr>(id), 0);
}
