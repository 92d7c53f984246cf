/*
 * Wraps each built-in pixel array in an image and gathers the pixmaps in one icon, from which Qt
 * picks the fitting size.
 */
#include "ApplicationIcon.h"

#include "ApplicationIconImages.h"

#include <QImage>
#include <QPixmap>

QIcon ApplicationIcon::icon()
{
    QIcon icon;
    for (int i = 0; i < ApplicationIconImages::imageCount; ++i) {
        const ApplicationIconImages::Image &image = ApplicationIconImages::images[i];
        // Borrows the static pixels; 32-bit rows need no padding.
        const QImage pixels(reinterpret_cast<const uchar *>(image.pixels), image.size, image.size,
                            QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(pixels));
    }
    return icon;
}
