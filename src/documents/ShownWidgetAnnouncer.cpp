#include "ShownWidgetAnnouncer.h"

#include <QAccessible>
#include <QChildEvent>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEvent>
#include <QWidget>

namespace ShownWidgetAnnouncing {

// An object on the accessibility bus, as its events name it: the
// program's bus name and the object's path.
struct ObjectReference
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &object)
{
    argument.beginStructure();
    argument << object.service << object.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &object)
{
    argument.beginStructure();
    argument >> object.service >> object.path;
    argument.endStructure();
    return argument;
}

} // namespace ShownWidgetAnnouncing

Q_DECLARE_METATYPE(ShownWidgetAnnouncing::ObjectReference)

using ShownWidgetAnnouncing::ObjectReference;

ShownWidgetAnnouncer::ShownWidgetAnnouncer(QWidget *region)
    : QObject(region)
{
    qDBusRegisterMetaType<ObjectReference>();
    watch(region);
}

void ShownWidgetAnnouncer::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        watch(child);
}

bool ShownWidgetAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // The web engine's view is made as the region is first shown.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
    } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
        announceVisible(static_cast<QWidget *>(watched));
    }
    return QObject::eventFilter(watched, event);
}

void ShownWidgetAnnouncer::announceVisible(QWidget *widget)
{
    if (!QAccessible::isActive() || widget->isWindow())
        return;
    // The bridge's connection to the accessibility bus, named so by Qt: the
    // event must come from the bus name the reader knows the object by.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    QAccessibleInterface *object = QAccessible::queryAccessibleInterface(widget);
    if (!object)
        return;
    // The path the bridge gives the object, as it does every object but
    // the application.
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(object));
    const ObjectReference source{bus.baseService(), QDBusObjectPath(path)};
    const ObjectReference application{bus.baseService(), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("StateChanged"));
    signal << QStringLiteral("visible") << 1 << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(source)))
           << QVariant::fromValue(application);
    bus.send(signal);
}
