/*
 * Asks Qt for the font families only for the loading this causes.
 */
#include "FontCatalogue.h"

#include <QFontDatabase>
#include <QStringList>

namespace FontCatalogue {

void read()
{
    QFontDatabase::families();
}

} // namespace FontCatalogue
