/*
 * Asks Qt for its image formats only for the loading this causes.
 */
#include "ImageFormats.h"

#include <QImageReader>

namespace ImageFormats {

void load()
{
    QImageReader::supportedImageFormats();
}

} // namespace ImageFormats
