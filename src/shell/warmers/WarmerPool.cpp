/*
 * Hands out one thread pool for the whole process.
 */
#include "WarmerPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace WarmerPool {

QThreadPool *instance()
{
    // The application object must exist before the first call, or the pool gets no parent.
    static QThreadPool *const pool = new QThreadPool(QCoreApplication::instance());
    return pool;
}

} // namespace WarmerPool
