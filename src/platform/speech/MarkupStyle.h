#pragma once

#include <QString>

// What the markup in force asks of the speech at one point of the text.
struct MarkupStyle
{
    QString voice;            // espeak-ng voice name
    double rate = 1.0;        // relative to the stream's rate
    int pitch = 0;            // percent up or down
    int volume = 100;         // percent
    bool emphasis = false;
    bool spell = false;
    bool silent = false;      // content not spoken (<desc>, the text of <sub>)

    // Everything espeak-ng gets as wrapping elements (the voice goes per piece).
    bool sameWrapping(const MarkupStyle &o) const
    {
        return qFuzzyCompare(rate, o.rate) && pitch == o.pitch && volume == o.volume && emphasis == o.emphasis
               && spell == o.spell;
    }
};
