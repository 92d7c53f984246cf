#pragma once

#include <QPair>
#include <QVector>

#include <cmath>

// Finds a sound in a recording by its waveform: what follows a skip
// against how the sentence it should reach sounds.
namespace SoundMatch {

// Audio compared by its waveform at a quarter of the rate, which keeps
// what tells one sentence's words from another's and keeps the search quick.
inline QVector<float> quarterRate(const QVector<qint16> &s)
{
    QVector<float> out(s.size() / 4);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = float(s[4 * i] + s[4 * i + 1] + s[4 * i + 2] + s[4 * i + 3]) / 4.0f;
    return out;
}

// Where in signal the reference fits best, and how well (normalized correlation).
inline QPair<qsizetype, double> bestFit(const QVector<float> &signal, const QVector<float> &reference)
{
    const qsizetype m = reference.size();
    double refEnergy = 0;
    for (float r : reference)
        refEnergy += double(r) * r;
    QPair<qsizetype, double> best{-1, -1.0};
    if (signal.size() < m || refEnergy <= 0)
        return best;
    double energy = 0;
    for (qsizetype i = 0; i < m; ++i)
        energy += double(signal[i]) * signal[i];
    for (qsizetype lag = 0; lag + m <= signal.size(); ++lag) {
        if (lag > 0)
            energy += double(signal[lag + m - 1]) * signal[lag + m - 1] - double(signal[lag - 1]) * signal[lag - 1];
        if (energy <= refEnergy * 1e-4)
            continue;
        double dot = 0;
        for (qsizetype i = 0; i < m; ++i)
            dot += double(signal[lag + i]) * reference[i];
        const double score = dot / std::sqrt(energy * refEnergy);
        if (score > best.second)
            best = {lag, score};
    }
    return best;
}

// Audio compared by how it sounds rather than by its waveform: every 10 ms
// the loudness of 24 bands up to 4 kHz, on a log scale. Playback through the
// sound server resamples and may shift the phase, which a waveform
// comparison takes for another sound; the bands stay as they are.
struct Bands
{
    static constexpr int Count = 24;
    QVector<float> values;   // frame-major, Count per frame
    qsizetype frames() const { return values.size() / Count; }
};

inline Bands bands(const QVector<qint16> &s, int rate)
{
    const int frame = rate / 40;   // 25 ms
    const int hop = rate / 100;    // 10 ms
    Bands out;
    if (s.size() < frame)
        return out;
    // Band edges spaced evenly on a mel-like scale from 100 Hz to 4 kHz.
    auto mel = [](double f) { return 2595.0 * std::log10(1.0 + f / 700.0); };
    auto hz = [](double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); };
    QVector<double> edges;
    for (int b = 0; b <= Bands::Count; ++b)
        edges << hz(mel(100.0) + (mel(4000.0) - mel(100.0)) * b / Bands::Count);
    // The DFT bins each band sums, for a frame of frame samples.
    QVector<QPair<int, int>> binsOf;
    for (int b = 0; b < Bands::Count; ++b) {
        const int lo = int(std::ceil(edges[b] * frame / rate));
        const int hi = qMax(lo, int(std::floor(edges[b + 1] * frame / rate)));
        binsOf << qMakePair(lo, hi);
    }
    const int maxBin = binsOf.last().second;
    QVector<double> window(frame), cosT(frame * (maxBin + 1)), sinT(frame * (maxBin + 1));
    for (int i = 0; i < frame; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / (frame - 1));
    for (int k = 0; k <= maxBin; ++k)
        for (int i = 0; i < frame; ++i) {
            cosT[k * frame + i] = std::cos(2 * M_PI * k * i / frame);
            sinT[k * frame + i] = std::sin(2 * M_PI * k * i / frame);
        }
    QVector<double> x(frame), power(maxBin + 1);
    for (qsizetype start = 0; start + frame <= s.size(); start += hop) {
        for (int i = 0; i < frame; ++i)
            x[i] = s[start + i] * window[i];
        for (int k = 1; k <= maxBin; ++k) {
            double re = 0, im = 0;
            const double *c = cosT.constData() + k * frame, *sn = sinT.constData() + k * frame;
            for (int i = 0; i < frame; ++i) {
                re += x[i] * c[i];
                im += x[i] * sn[i];
            }
            power[k] = re * re + im * im;
        }
        for (const auto &[lo, hi] : binsOf) {
            double e = 0;
            for (int k = lo; k <= hi; ++k)
                e += power[k];
            // A floor well below speech keeps silence from counting as a sound.
            out.values << float(std::log10(1.0 + e / 1e6));
        }
    }
    return out;
}

// Where in signal the reference's bands fit best, in frames of 10 ms, and
// how well: the correlation of the two stretches of bands, each less its
// own mean (1 for the same sound, near 0 for unrelated ones).
inline QPair<qsizetype, double> bestFit(const Bands &signal, const Bands &reference)
{
    const qsizetype m = reference.frames(), n = reference.values.size();
    QPair<qsizetype, double> best{-1, -1.0};
    if (signal.frames() < m || m == 0)
        return best;
    double refMean = 0;
    for (float r : reference.values)
        refMean += r;
    refMean /= n;
    double refEnergy = 0;
    for (float r : reference.values)
        refEnergy += (r - refMean) * (r - refMean);
    if (refEnergy <= 0)
        return best;
    for (qsizetype lag = 0; lag + m <= signal.frames(); ++lag) {
        const float *s = signal.values.constData() + lag * Bands::Count;
        double mean = 0;
        for (qsizetype i = 0; i < n; ++i)
            mean += s[i];
        mean /= n;
        double dot = 0, energy = 0;
        for (qsizetype i = 0; i < n; ++i) {
            dot += (s[i] - mean) * (reference.values[i] - refMean);
            energy += (s[i] - mean) * (s[i] - mean);
        }
        if (energy <= 0)
            continue;
        const double score = dot / std::sqrt(energy * refEnergy);
        if (score > best.second)
            best = {lag, score};
    }
    return best;
}

} // namespace SoundMatch
