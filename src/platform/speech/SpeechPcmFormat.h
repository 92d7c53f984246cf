#pragma once

// Sample rate, width and channels of PCM audio as the voice renders it.
struct SpeechPcmFormat
{
    int sampleRate = 22050;
    int bitsPerSample = 16;   // 8 (unsigned) or 16 (signed)
    int channels = 1;

    bool isValid() const { return sampleRate > 0 && (bitsPerSample == 8 || bitsPerSample == 16) && channels >= 1 && channels <= 2; }
    int bytesPerFrame() const { return bitsPerSample / 8 * channels; }
    friend bool operator==(const SpeechPcmFormat &a, const SpeechPcmFormat &b)
    {
        return a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample && a.channels == b.channels;
    }
    friend bool operator!=(const SpeechPcmFormat &a, const SpeechPcmFormat &b) { return !(a == b); }
};
