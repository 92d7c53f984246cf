/*
 * Keeps the wanted triggers in m_triggers and brings them to the portal over D-Bus. The first grab
 * asks for a session; its answer arrives later in onSessionCreated, which schedules one bind for
 * all triggers collected by then. Grabs made once the session exists schedule the bind themselves.
 * Activated signals are matched back to ids by the shortcut's text name, and releasing the last id
 * closes the session.
 */
#include "PortalHotKeyBackend.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QKeySequence>
#include <QTimer>

namespace portal {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// One shortcut as it travels over D-Bus: a structure of a string and a map of options. The two
// stream operators must keep this field order, because the order gives the structure its
// signature.
struct Shortcut
{
    QString id;
    QVariantMap options;
};

QDBusArgument &operator<<(QDBusArgument &argument, const Shortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Shortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

// The name under which the portal knows an id: 7 becomes "vorlesa-hotkey-7". bind() sends it and
// onActivated compares with it, so both must build it here.
QString shortcutId(int id)
{
    return QStringLiteral("vorlesa-hotkey-%1").arg(id);
}

// The trigger in the portal's shortcut notation: CTRL+F5.
QString trigger(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    // The modifiers come in a fixed order and the key last, so Alt, Control and F5 give
    // "CTRL+ALT+F5".
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << QKeySequence(key).toString(QKeySequence::PortableText);
    return parts.join(QLatin1Char('+'));
}

} // namespace portal

// Lets QVariant carry the type; it has to stand outside the namespace.
Q_DECLARE_METATYPE(portal::Shortcut)

bool PortalHotKeyBackend::available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (!bus.interface()->isServiceRegistered(portal::kService))
        return false;
    // The service may run without offering this interface, so its version property is read: an
    // error reply means it is not offered. The call blocks for at most two seconds.
    QDBusMessage get = QDBusMessage::createMethodCall(portal::kService, portal::kPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << portal::kShortcuts << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

PortalHotKeyBackend::PortalHotKeyBackend(QObject *parent)
    : HotKeyBackend(parent)
{
    // Both the structure and its list need registering before bind() can put them into a message.
    qDBusRegisterMetaType<portal::Shortcut>();
    qDBusRegisterMetaType<QList<portal::Shortcut>>();
    QDBusConnection::sessionBus().connect(portal::kService, portal::kPath, portal::kShortcuts,
                                          QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
}

PortalHotKeyBackend::~PortalHotKeyBackend()
{
    closeSession();
}

bool PortalHotKeyBackend::grab(int id, Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    // An id that is already held is refused; release it first to change its key. True means only
    // that the session was requested, not that the key works yet.
    if (m_triggers.contains(id) || !requestSession())
        return false;
    m_triggers.insert(id, portal::trigger(modifiers, key));
    // Without a session yet, the trigger just waits in the map until onSessionCreated binds it.
    if (!m_session.isEmpty())
        scheduleBind();
    return true;
}

void PortalHotKeyBackend::release(int id)
{
    // The portal binds shortcuts for the whole session; a released id is
    // ignored from now on, and the session goes with the last one.
    m_triggers.remove(id);
    if (m_triggers.isEmpty())
        closeSession();
}

QString PortalHotKeyBackend::requestPath(const QString &token) const
{
    // The request's object path contains the caller's bus name without the colon and with
    // underscores for dots: ":1.42" becomes "1_42". Knowing the path beforehand is what allows
    // listening before the call.
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool PortalHotKeyBackend::requestSession()
{
    // One session serves all ids, so later grabs pass here even while the answer is still pending.
    if (m_sessionRequested)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The counter gives each request its own token and so its own path; answers to different
    // requests cannot be mixed up.
    const QString token = QStringLiteral("vorlesa%1").arg(++m_tokenCounter);
    // Listen before asking: the answer may come before the call returns.
    bus.connect(portal::kService, requestPath(token), portal::kRequest, QStringLiteral("Response"), this,
                SLOT(onSessionCreated(uint, QVariantMap)));
    QDBusMessage create = QDBusMessage::createMethodCall(portal::kService, portal::kPath, portal::kShortcuts,
                                                         QStringLiteral("CreateSession"));
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), QStringLiteral("vorlesa_session")}};
    const QDBusMessage reply = bus.call(create, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // No answer will follow a refused call, so the listener goes; a later grab tries again
        // with a new token.
        bus.disconnect(portal::kService, requestPath(token), portal::kRequest, QStringLiteral("Response"), this,
                       SLOT(onSessionCreated(uint, QVariantMap)));
        return false;
    }
    m_sessionRequested = true;
    return true;
}

void PortalHotKeyBackend::onSessionCreated(uint response, const QVariantMap &results)
{
    // Any response other than 0 means that no session was granted.
    if (response != 0)
        return;
    m_session = results.value(QStringLiteral("session_handle")).toString();
    // The handle may come as a plain string or as an object path; the second form is tried when
    // the first gives nothing.
    if (m_session.isEmpty())
        m_session = results.value(QStringLiteral("session_handle")).value<QDBusObjectPath>().path();
    if (!m_sessionRequested) {
        // Every key was released while the portal was still answering.
        closeSession();
        return;
    }
    if (!m_session.isEmpty() && !m_triggers.isEmpty())
        scheduleBind();
}

void PortalHotKeyBackend::scheduleBind()
{
    // The ids are registered one after another; bind them in one go.
    if (m_bindScheduled)
        return;
    m_bindScheduled = true;
    // A zero timer runs once control is back in the event loop, so three grabs in a row lead to a
    // single bind() with three shortcuts.
    QTimer::singleShot(0, this, &PortalHotKeyBackend::bind);
}

void PortalHotKeyBackend::bind()
{
    // Cleared before the check, so that a later grab can schedule again even if this run has
    // nothing to send.
    m_bindScheduled = false;
    // The last key may have been released, and the session closed, since the timer was set.
    if (m_session.isEmpty() || m_triggers.isEmpty())
        return;
    QList<portal::Shortcut> shortcuts;
    for (auto it = m_triggers.cbegin(); it != m_triggers.cend(); ++it) {
        shortcuts << portal::Shortcut{portal::shortcutId(it.key()),
                                      {{QStringLiteral("description"), QStringLiteral("Vorlesa %1").arg(it.value())},
                                       {QStringLiteral("preferred_trigger"), it.value()}}};
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("vorlesa%1").arg(++m_tokenCounter);
    bus.connect(portal::kService, requestPath(token), portal::kRequest, QStringLiteral("Response"), this,
                SLOT(onShortcutsBound(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(portal::kService, portal::kPath, portal::kShortcuts,
                                                       QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    // Not waited for, as the desktop may ask the user first and the interface thread must not
    // block meanwhile.
    bus.asyncCall(call);
}

void PortalHotKeyBackend::onShortcutsBound(uint, const QVariantMap &)
{
    // Whether the user accepted each shortcut shows only in whether it is
    // ever activated; nothing to do here.
}

void PortalHotKeyBackend::onActivated(const QDBusMessage &signal)
{
    // Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> args = signal.arguments();
    // The signal is also sent for other sessions; only those carrying this session's handle count.
    if (args.size() < 2 || args.at(0).value<QDBusObjectPath>().path() != m_session)
        return;
    const QString shortcutId = args.at(1).toString();
    for (auto it = m_triggers.cbegin(); it != m_triggers.cend(); ++it) {
        if (portal::shortcutId(it.key()) == shortcutId) {
            // Copied by value, because the map may have changed by the time the timer runs. Ids
            // released earlier are no longer in the map and find no match.
            const int id = it.key();
            // Deliver from the event loop, like the other backends.
            QTimer::singleShot(0, this, [this, id] { emit activated(id); });
            return;
        }
    }
}

void PortalHotKeyBackend::closeSession()
{
    if (!m_session.isEmpty()) {
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            portal::kService, m_session, portal::kSession, QStringLiteral("Close")));
    }
    // Resetting both lets the next grab request a new session. If the portal has not answered yet,
    // there is no handle to close; the cleared flag then tells onSessionCreated to close the
    // session when it arrives.
    m_session.clear();
    m_sessionRequested = false;
}
