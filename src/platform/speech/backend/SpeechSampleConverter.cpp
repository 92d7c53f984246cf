/*
 * Runs 16-bit samples through a chain of stages: gain and mix-down, time stretching with sonic,
 * resampling with soxr, and packing into output bytes. convert() and flush() both go through
 * process(), which skips a stage that has nothing to do and hands each result on as a pointer into
 * m_a or m_b. The stretcher and the resampler keep samples between calls, so the blocks of one
 * stream must arrive in order and the tail only comes out with flush(). Speed changes replace the
 * stretcher, whereas the resampler lives as long as the converter and is merely cleared.
 */
#include "SpeechSampleConverter.h"

#include <sonic.h>
#include <soxr.h>

#include <cmath>

SpeechSampleConverter::SpeechSampleConverter(int inputRate, int inputChannels, const SpeechPcmFormat &output,
                                             double speed, double gain)
    : m_inputRate(inputRate > 0 ? inputRate : 22050)
    , m_inputChannels(qBound(1, inputChannels, 8))
    , m_output(output.isValid() ? output : SpeechPcmFormat())
    , m_speed(speed > 0.05 ? speed : 1.0)
    , m_gain(gain)
{
    // Mix down before the expensive steps, duplicate channels after them.
    m_workChannels = qMin(m_inputChannels, m_output.channels);
    // This needs m_workChannels, as the stretcher is created for the mixed-down channel count.
    setSpeed(m_speed);
    if (m_inputRate != m_output.sampleRate) {
        // The quality the output's width can show, and no more: medium for
        // 16-bit, low for 8-bit output.
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(m_output.bitsPerSample == 8 ? SOXR_LQ : SOXR_MQ, 0);
        m_soxr = soxr_create(m_inputRate, m_output.sampleRate, unsigned(m_workChannels), &error, &io, &quality, nullptr);
        if (error) {
            m_soxr = nullptr;
        } else {
            // soxr designs its filter on first use: do that now, while the
            // synthesizer works on the first chunk, and start afresh.
            QVector<qint16> silence(256 * m_workChannels), out(1024 * m_workChannels);
            size_t done = 0, produced = 0;
            soxr_process(m_soxr, silence.constData(), 256, &done, out.data(), 1024, &produced);
            soxr_clear(m_soxr);
        }
    }
}

void SpeechSampleConverter::clear()
{
    if (m_soxr)
        soxr_clear(m_soxr);
    // This drops the stretcher, so the next stream runs at normal speed unless setSpeed() is
    // called first. The gain stays as it was.
    setSpeed(1.0);
    m_finished = false;
}

void SpeechSampleConverter::restart()
{
    // Both libraries take more input after the end of input as a fault
    // (soxr writes through a null pointer): a new stream starts afresh.
    if (m_soxr)
        soxr_clear(m_soxr);
    // Unlike clear(), this keeps the speed in use and only replaces the stretcher, with an empty
    // one.
    setSpeed(m_speed);
    m_finished = false;
}

void SpeechSampleConverter::setSpeed(double speed)
{
    m_speed = speed > 0.05 ? speed : 1.0;
    if (m_sonic) {
        sonicDestroyStream(m_sonic);
        m_sonic = nullptr;
    }
    // Within a thousandth of normal speed no stretcher is made, and process() leaves the stage
    // out. If creating one fails, m_speed goes back to 1.0 so that ratio() matches what is really
    // done.
    if (std::abs(m_speed - 1.0) > 1e-3) {
        m_sonic = sonicCreateStream(m_inputRate, m_workChannels);
        if (m_sonic)
            sonicSetSpeed(m_sonic, float(m_speed));
        else
            m_speed = 1.0;
    }
}

SpeechSampleConverter::~SpeechSampleConverter()
{
    if (m_sonic)
        sonicDestroyStream(m_sonic);
    if (m_soxr)
        soxr_delete(m_soxr);
}

// An empty result is no error: the stretcher or resampler may be holding the samples until more
// arrive.
QByteArray SpeechSampleConverter::convert(const qint16 *samples, int frames)
{
    // This comes before the restart, so an empty block after a flush does not begin a new stream.
    if (frames <= 0 || !samples)
        return QByteArray();
    if (m_finished)
        restart();
    return process(samples, frames, false);
}

QByteArray SpeechSampleConverter::flush()
{
    // A second flush must not reach the libraries, which have already been told that the input
    // ended.
    if (m_finished)
        return QByteArray();
    m_finished = true;
    return process(nullptr, 0, true);
}

QByteArray SpeechSampleConverter::process(const qint16 *samples, int frames, bool last)
{
    // Mix down (and apply the gain on the way); at full volume a mono
    // input goes on as it is.
    const qint16 *cur = samples;
    qsizetype curFrames = frames;
    // The gain becomes a fixed-point factor with 12 fraction bits: 0.5 gives 2048, and a sample of
    // 10000 becomes (10000 * 2048) >> 12 = 5000. With the limit of 4.0 the factor is at most
    // 16384, so the product with a 16-bit sample fits an int.
    const int gain = int(std::lround(qBound(0.0, m_gain, 4.0) * 4096));
    if (frames > 0 && (gain != 4096 || m_workChannels != m_inputChannels)) {
        m_a.resize(qsizetype(frames) * m_workChannels);
        qint16 *out = m_a.data();
        for (int f = 0; f < frames; ++f) {
            const qint16 *in = samples + qsizetype(f) * m_inputChannels;
            if (m_workChannels == m_inputChannels) {
                for (int c = 0; c < m_workChannels; ++c)
                    out[f * m_workChannels + c] = qint16(qBound(-32768, (in[c] * gain) >> 12, 32767));
            } else {
                int sum = 0;
                for (int c = 0; c < m_inputChannels; ++c)
                    sum += in[c];
                out[f] = qint16(qBound(-32768, ((sum / m_inputChannels) * gain) >> 12, 32767));
            }
        }
        cur = m_a.constData();
    }
    // Tells which buffer cur points into, since the resampler must not write over its own input.
    // Stretched samples are in m_b, so it writes to m_a; otherwise cur is in m_a or the caller's
    // memory, and m_b is free.
    bool inB = false;
    if (m_sonic) {
        // On a flush cur is null and frames is 0; only the held samples come out here, and they
        // still pass through the resampler below.
        stretch(cur, frames, last, m_b);
        cur = m_b.constData();
        curFrames = m_b.size() / m_workChannels;
        inB = true;
    }
    if (m_soxr) {
        QVector<qint16> &dst = inB ? m_a : m_b;
        resample(cur, int(curFrames), last, dst);
        cur = dst.constData();
        curFrames = dst.size() / m_workChannels;
    }
    return pack(cur, curFrames);
}

void SpeechSampleConverter::stretch(const qint16 *samples, int frames, bool last, QVector<qint16> &out)
{
    out.clear();
    if (frames > 0)
        sonicWriteShortToStream(m_sonic, const_cast<short *>(samples), frames);
    if (last)
        sonicFlushStream(m_sonic);
    // The count is in frames, not single samples, hence the multiplication by the channels for the
    // buffer size.
    const int available = sonicSamplesAvailable(m_sonic);
    if (available <= 0)
        return;
    out.resize(qsizetype(available) * m_workChannels);
    const int got = sonicReadShortFromStream(m_sonic, out.data(), available);
    out.resize(qsizetype(qMax(got, 0)) * m_workChannels);
}

void SpeechSampleConverter::resample(const qint16 *samples, int frames, bool last, QVector<qint16> &out)
{
    // No input is the end of input to soxr: only the flush may say so.
    if (frames <= 0 && !last) {
        out.clear();
        return;
    }
    const double r = double(m_output.sampleRate) / m_inputRate;
    // The expected output plus some room: 1000 frames from 22050 to 44100 Hz give 2000 + 256 =
    // 2256 frames. The buffer is cut to the real count at the end.
    qsizetype capacity = qsizetype(std::ceil(frames * r)) + 256;
    out.resize(capacity * m_workChannels);
    size_t done = 0;
    size_t produced = 0;
    soxr_process(m_soxr, frames > 0 ? samples : nullptr, size_t(frames), &done, out.data(), size_t(capacity), &produced);
    qsizetype total = qsizetype(produced);
    if (last) {
        // Drain what the filter still holds.
        for (;;) {
            // Resizing keeps the frames already produced but may move the buffer, so the write
            // position is worked out afresh from out.data() each round.
            out.resize((total + 1024) * m_workChannels);
            size_t more = 0;
            soxr_process(m_soxr, nullptr, 0, nullptr, out.data() + total * m_workChannels, 1024, &more);
            total += qsizetype(more);
            if (more == 0)
                break;
        }
    }
    out.resize(total * m_workChannels);
}

// Samples come in with m_workChannels per frame. When the output has more channels than that, each
// frame's one sample is repeated in all of them.
QByteArray SpeechSampleConverter::pack(const qint16 *samples, qsizetype frames) const
{
    const int outCh = m_output.channels;
    QByteArray bytes;
    if (frames <= 0)
        return bytes;
    if (m_output.bitsPerSample == 16) {
        bytes.resize(frames * outCh * 2);
        qint16 *dst = reinterpret_cast<qint16 *>(bytes.data());
        if (outCh == m_workChannels) {
            std::copy(samples, samples + frames * outCh, dst);
        } else {
            for (qsizetype f = 0; f < frames; ++f)
                for (int c = 0; c < outCh; ++c)
                    dst[f * outCh + c] = samples[f];
        }
    } else {
        bytes.resize(frames * outCh);
        uchar *dst = reinterpret_cast<uchar *>(bytes.data());
        for (qsizetype f = 0; f < frames; ++f)
            for (int c = 0; c < outCh; ++c) {
                const qint16 s = samples[f * m_workChannels + (outCh == m_workChannels ? c : 0)];
                // 8-bit output is unsigned with silence at 128: the high byte is kept and shifted
                // up, so -32768 gives 0, 0 gives 128 and 32767 gives 255.
                dst[f * outCh + c] = uchar((s >> 8) + 128);
            }
    }
    return bytes;
}
