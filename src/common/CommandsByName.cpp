/*
 * Looks names up in Qt's meta-object, so only methods and properties declared to it can be
 * reached.
 */
#include "CommandsByName.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

namespace CommandsByName {

bool invoke(QObject *target, const char *operation)
{
    if (!target || !operation)
        return false;
    const QMetaObject *meta = target->metaObject();
    // The lookup needs a full signature: "SpeakBtn_Click" becomes "SpeakBtn_Click()", so only a
    // form without arguments is found.
    const QByteArray signature = QByteArray(operation) + "()";
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    const QMetaMethod method = meta->method(index);
    if (method.access() != QMetaMethod::Public)
        return false;
    return method.invoke(target, Qt::DirectConnection);
}

QVariant property(const QObject *target, const char *name)
{
    if (!target || !name)
        return {};
    // Without this check, property() would also return dynamic properties.
    if (target->metaObject()->indexOfProperty(name) < 0)
        return {};
    return target->property(name);
}

} // namespace CommandsByName
