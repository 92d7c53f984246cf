/*
 * Stores the raise in twips as an exact property and derives from it the percentage Qt draws with;
 * reading prefers the stored value.
 */
#include "CharOffset.h"

#include <cmath>

namespace {
qreal sizeOf(const QTextCharFormat &format, qreal pointSize)
{
    if (pointSize > 0)
        return pointSize;
    const qreal own = format.fontPointSize();
    return own > 0 ? own : 12.0;
}
}

void CharOffset::apply(QTextCharFormat &format, int twips, qreal pointSize)
{
    if (twips == 0) {
        format.clearProperty(Property);
        format.clearProperty(QTextFormat::TextBaselineOffset);
        return;
    }
    format.setProperty(Property, twips);
    // twips / 20 is points; Qt's offset is a percentage of the font's size.
    format.setBaselineOffset(twips / 20.0 / sizeOf(format, pointSize) * 100.0);
}

int CharOffset::twips(const QTextCharFormat &format, qreal pointSize)
{
    if (format.hasProperty(Property))
        return format.intProperty(Property);
    if (!format.hasProperty(QTextFormat::TextBaselineOffset))
        return 0;
    // Reverses the conversion in apply: at 12 points, 60 twips are 3 points or 25 percent, and 25
    // percent gives 60 twips again.
    return int(std::lround(format.baselineOffset() / 100.0 * sizeOf(format, pointSize) * 20.0));
}
