/*
 * Converts twips to whole pixels and back at the primary screen's DPI, read anew on each call.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Twips {
namespace {

double logicalDpi(bool horizontal)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 96 also replaces a DPI of 0 or less, so no ratio divides by zero.
    if (!screen)
        return 96.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

double twipsPerPixelX() { return 1440.0 / logicalDpi(true); }
double twipsPerPixelY() { return 1440.0 / logicalDpi(false); }

int toPixelsX(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelX())); }
int toPixelsY(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelY())); }
int fromPixelsX(int pixels) { return static_cast<int>(std::lround(pixels * twipsPerPixelX())); }
int fromPixelsY(int pixels) { return static_cast<int>(std::lround(pixels * twipsPerPixelY())); }

QRect toPixels(int left, int top, int width, int height)
{
    // Each part rounds alone: at 96 DPI left 7 and width 7 both give 0, their sum 1.
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

} // namespace Twips
