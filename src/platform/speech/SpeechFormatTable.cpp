#include "SpeechFormatTable.h"

namespace {
struct RateName { int hertz; const char *name; };
constexpr RateName kRates[] = {
    {8000, "8kHz"}, {11025, "11kHz"}, {12000, "12kHz"}, {16000, "16kHz"}, {22050, "22kHz"},
    {24000, "24kHz"}, {32000, "32kHz"}, {44100, "44kHz"}, {48000, "48kHz"},
};
}

SpeechPcmFormat SpeechFormatTable::format(int type)
{
    if (!isKnown(type))
        return SpeechPcmFormat();
    const int k = type - FirstType;
    SpeechPcmFormat f;
    f.sampleRate = kRates[k / 4].hertz;
    f.bitsPerSample = (k % 4) < 2 ? 8 : 16;
    f.channels = (k % 2) == 0 ? 1 : 2;
    return f;
}

QString SpeechFormatTable::text(int type)
{
    if (!isKnown(type))
        return QString();
    const int k = type - FirstType;
    static const char *const kShapes[] = {"8Bit Mono", "8Bit Stereo", "16Bit Mono", "16Bit Stereo"};
    return QStringLiteral("%1 %2").arg(QLatin1String(kRates[k / 4].name), QLatin1String(kShapes[k % 4]));
}
