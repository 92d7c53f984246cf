/*
 * Requests the font families on a pool thread, ignoring the list.
 */
#include "FontCatalogue.h"

#include <QFontDatabase>
#include <QThreadPool>

namespace FontCatalogue {

void readAhead()
{
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

} // namespace FontCatalogue
