/*
 * Lowers the global pool's thread limit and restores it; s_heldFrom keeps the earlier limit, zero
 * meaning no hold.
 */
#include "FillThreads.h"

#include <QThreadPool>

int FillThreads::s_heldFrom = 0;

void FillThreads::hold()
{
    // A second hold would save 1 as the limit to restore.
    if (s_heldFrom > 0)
        return;
    QThreadPool *pool = QThreadPool::globalInstance();
    s_heldFrom = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
}

void FillThreads::release()
{
    if (s_heldFrom <= 0)
        return;
    QThreadPool::globalInstance()->setMaxThreadCount(s_heldFrom);
    s_heldFrom = 0;
}
