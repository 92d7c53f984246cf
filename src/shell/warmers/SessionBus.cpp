/*
 * Makes the sessionBus() call, which opens the shared connection, on a pool thread.
 */
#include "SessionBus.h"

#include "WarmerPool.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace SessionBus {

void connectAhead()
{
    WarmerPool::instance()->start([] { QDBusConnection::sessionBus(); });
}

} // namespace SessionBus
