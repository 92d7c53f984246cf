#pragma once

#include "SpeechConverter.h"

#include <QVector>

struct sonicStreamStruct;
struct soxr;

// Turns the synthesizer's (or a wave file's) 16-bit samples into the bytes
// of an output format: time-stretching for rates beyond the synthesizer's
// range, volume scaling, channel mapping, resampling and 8-bit packing.
// One converter serves a stream at a time; flush() hands out what the
// stretcher and resampler still hold and ends the stream. Input after a
// flush starts a new stream (cleared filters, a new stretcher), so a flushed
// converter is never fed as if its stream went on.
class SpeechSampleConverter : public SpeechConverter
{
public:
    SpeechSampleConverter(int inputRate, int inputChannels, const SpeechPcmFormat &output, double speed, double gain);
    ~SpeechSampleConverter() override;
    SpeechSampleConverter(const SpeechSampleConverter &) = delete;
    SpeechSampleConverter &operator=(const SpeechSampleConverter &) = delete;

    // frames of interleaved input samples
    QByteArray convert(const qint16 *samples, int frames) override;
    QByteArray flush() override;
    void setGain(double gain) override { m_gain = gain; }
    // Ready for a new stream with the same formats, keeping the resampler's
    // filter (designing it is the costly part of setting up). Clearing takes
    // a while too: it is done when a stream ends, the speed when the next starts.
    void clear() override;
    void setSpeed(double speed) override;
    bool converts(int inputRate, int inputChannels, const SpeechPcmFormat &output) const override
    {
        return inputRate == m_inputRate && inputChannels == m_inputChannels && output == m_output;
    }

    // Output frames per input frame.
    double ratio() const override { return double(m_output.sampleRate) / m_inputRate / m_speed; }

private:
    void restart();
    QByteArray process(const qint16 *samples, int frames, bool last);
    void stretch(const qint16 *samples, int frames, bool last, QVector<qint16> &out);
    void resample(const qint16 *samples, int frames, bool last, QVector<qint16> &out);
    QByteArray pack(const qint16 *samples, qsizetype frames) const;

    int m_inputRate;
    int m_inputChannels;
    int m_workChannels;
    SpeechPcmFormat m_output;
    double m_speed;
    double m_gain;
    sonicStreamStruct *m_sonic = nullptr;
    soxr *m_soxr = nullptr;
    bool m_finished = false;   // flushed: the next input starts a new stream
    QVector<qint16> m_a, m_b;
};
