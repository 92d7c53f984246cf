/*
 * Computes a PCM format from its number by division and remainder instead of listing each one.
 */
#include "SpeechFormatTable.h"

namespace {
constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}

SpeechPcmFormat SpeechFormatTable::format(int type)
{
    if (!isKnown(type))
        return SpeechPcmFormat();
    // Number 22 gives k = 18: 18 / 4 = 4 is 22050 Hz, 18 % 4 = 2 is 16 bits, and an even k is
    // mono.
    const int k = type - FirstType;
    SpeechPcmFormat f;
    f.sampleRate = kRates[k / 4];
    f.bitsPerSample = (k % 4) < 2 ? 8 : 16;
    f.channels = (k % 2) == 0 ? 1 : 2;
    return f;
}
