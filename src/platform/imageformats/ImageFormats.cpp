/*
 * Asks Qt for its readable image formats on a pool thread, discarding the answer.
 */
#include "ImageFormats.h"

#include <QImageReader>
#include <QThreadPool>

namespace ImageFormats {

void readAhead()
{
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
}

} // namespace ImageFormats
