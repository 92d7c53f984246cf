#pragma once

#include <QRect>

// Positions and sizes are given in twips (1/1440 inch). Conversions use the
// primary screen's logical DPI in the matching direction (15 twips per pixel
// at 96 DPI).
namespace Twips {

double twipsPerPixelX();
double twipsPerPixelY();

int toPixelsX(double twips);
int toPixelsY(double twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);

// A control's place and size given in twips, in pixels.
QRect toPixels(int left, int top, int width, int height);

} // namespace Twips
