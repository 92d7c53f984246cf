#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// Another program's accessibility tree as a screen reader reads it: over
// the session's accessibility bus (AT-SPI), object by object. For tests
// that run the program as a process of its own; a program asking its own
// tree this way would wait for itself.
namespace AtSpiTree {

struct Node
{
    QString service;
    QString path;
    bool isNull() const { return service.isEmpty(); }
};

inline QDBusConnection bus()
{
    static const QString name = QStringLiteral("vorlesa-test-a11y");
    QDBusConnection connection(name);
    if (connection.isConnected())
        return connection;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 10000);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return connection;
    return QDBusConnection::connectToBus(address.arguments().at(0).toString(), name);
}

inline QDBusMessage call(const Node &node, const QString &interface, const QString &method,
                         const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus().call(message, QDBus::Block, 5000);
}

inline QVariant firstResult(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().at(0)
                                                                                       : QVariant();
}

inline Node desktop()
{
    return {QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
}

inline QList<Node> children(const Node &node)
{
    QList<Node> found;
    const QVariant result = firstResult(call(node, QStringLiteral("org.a11y.atspi.Accessible"),
                                             QStringLiteral("GetChildren")));
    if (!result.canConvert<QDBusArgument>())
        return found;
    const QDBusArgument list = result.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.append({service, path.path()});
    }
    list.endArray();
    return found;
}

inline QString name(const Node &node)
{
    const QVariant result = firstResult(call(node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("Get"),
                                             {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}));
    return result.value<QDBusVariant>().variant().toString();
}

// As Orca names roles: "push button", "heading", "link", "document web".
inline QString roleName(const Node &node)
{
    return firstResult(call(node, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName")))
        .toString();
}

// The object's states, one bit per ATSPI_STATE_* number.
inline quint64 states(const Node &node)
{
    const QVariant result = firstResult(call(node, QStringLiteral("org.a11y.atspi.Accessible"),
                                             QStringLiteral("GetState")));
    QList<uint> words;
    if (result.canConvert<QDBusArgument>())
        result.value<QDBusArgument>() >> words;
    else
        words = result.value<QList<uint>>();
    return words.size() < 2 ? words.value(0) : words.at(0) | quint64(words.at(1)) << 32;
}

constexpr quint64 Focused = quint64(1) << 12;   // ATSPI_STATE_FOCUSED
constexpr quint64 Showing = quint64(1) << 25;   // ATSPI_STATE_SHOWING
constexpr quint64 Visible = quint64(1) << 30;   // ATSPI_STATE_VISIBLE

inline bool isFocused(const Node &node)
{
    return states(node) & Focused;
}

// The states as a caching screen reader keeps them (Orca, through
// libatspi): asked once, at the first look at an object, and from then on
// changed only by the state-change events the program sends. The owner
// hands it every StateChanged signal of the bus.
class StateCache
{
public:
    // The states of node as the reader knows them, asked now if not yet.
    quint64 look(const Node &node)
    {
        const QString key = node.service + node.path;
        auto known = m_states.constFind(key);
        if (known == m_states.constEnd())
            known = m_states.insert(key, states(node));
        return *known;
    }
    // A signal org.a11y.atspi.Event.Object.StateChanged: its first
    // argument names the state ("visible"), its second the new value.
    void changed(const QDBusMessage &signal)
    {
        static const QHash<QString, quint64> bits{{QStringLiteral("focused"), Focused},
                                                  {QStringLiteral("showing"), Showing},
                                                  {QStringLiteral("visible"), Visible}};
        const QString key = signal.service() + signal.path();
        const QVariantList args = signal.arguments();
        auto known = m_states.find(key);
        if (known == m_states.end() || args.size() < 2 || !bits.contains(args.at(0).toString()))
            return;
        if (args.at(1).toInt())
            *known |= bits.value(args.at(0).toString());
        else
            *known &= ~bits.value(args.at(0).toString());
    }

private:
    QHash<QString, quint64> m_states;
};

// The application of that name on the bus, or a null node.
inline Node application(const QString &appName)
{
    for (const Node &app : children(desktop()))
        if (name(app) == appName)
            return app;
    return {};
}

// Every node below root, root first; visit says whether to go below a node.
inline void walk(const Node &root, const std::function<bool(const Node &, int depth)> &visit, int depth = 0)
{
    if (depth > 64 || !visit(root, depth))
        return;
    for (const Node &child : children(root))
        walk(child, visit, depth + 1);
}

} // namespace AtSpiTree
