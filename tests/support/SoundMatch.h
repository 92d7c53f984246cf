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

} // namespace SoundMatch
