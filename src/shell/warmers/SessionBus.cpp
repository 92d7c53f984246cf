/*
 * Opens Qt's shared session-bus connection early, from a pool thread.
 */
#include "SessionBus.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace SessionBus {

void connectAhead()
{
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

} // namespace SessionBus
