#pragma once

#include <QtGlobal>

// The window icon's pixels, rendered from the program's SVG at build time
// (ARGB32, premultiplied, row by row); the source is made by render-icon.
namespace ApplicationIconImages {

struct Image
{
    int size;
    const quint32 *pixels;
};

extern const Image images[];
extern const int imageCount;

} // namespace ApplicationIconImages
