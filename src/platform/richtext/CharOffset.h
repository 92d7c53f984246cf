#pragma once

#include <QTextCharFormat>

// A character's raise above the baseline (or, negative, its drop below it)
// in twips, as rich text keeps it: \up and \dn in files, the script commands
// in the box. Kept exactly in a format property; shown through Qt's baseline
// offset, which is a share of the font's size.
class CharOffset
{
public:
    static constexpr int Property = QTextFormat::UserProperty + 0x5254;

    // 0 clears the offset. pointSize is the size the text is shown in; 0
    // takes the format's own, or 12 points.
    static void apply(QTextCharFormat &format, int twips, qreal pointSize = 0);
    // The offset kept by apply, else the one Qt's own baseline offset shows
    // at the given size; 0 for none.
    static int twips(const QTextCharFormat &format, qreal pointSize = 0);
};
