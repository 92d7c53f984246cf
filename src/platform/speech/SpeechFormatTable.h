#pragma once

#include "SpeechPcmFormat.h"

// The format numbers 4..39: nine rates (outer order) times 8-bit mono,
// 8-bit stereo, 16-bit mono, 16-bit stereo (inner order).
class SpeechFormatTable
{
public:
    static constexpr int FirstType = 4;
    static constexpr int LastType = 39;

    static bool isKnown(int type) { return type >= FirstType && type <= LastType; }
    // The engine's own format for an unknown number.
    static SpeechPcmFormat format(int type);
};
