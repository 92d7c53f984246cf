#include "SpVoice.h"
#include "SpeechFormatTable.h"
#include "SpeechSampleConverter.h"
#include "SpeechTypes.h"

#include <QtTest>

#include <cmath>
#include <set>

namespace {

// A 440 Hz tone at the synthesizer's rate, loud enough to see.
QVector<qint16> tone(int frames, int rate, int channels = 1)
{
    QVector<qint16> s(frames * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[f * channels + c] = qint16(8000 * std::sin(2 * M_PI * 440.0 * f / rate));
    return s;
}

int peakOf(const QByteArray &pcm, const SpeechPcmFormat &format)
{
    int peak = 0;
    if (format.bitsPerSample == 16) {
        const qint16 *s = reinterpret_cast<const qint16 *>(pcm.constData());
        for (qsizetype i = 0; i < pcm.size() / 2; ++i)
            peak = qMax(peak, std::abs(int(s[i])));
    } else {
        for (char c : pcm)
            peak = qMax(peak, std::abs((int(uchar(c)) - 128) << 8));
    }
    return peak;
}

} // namespace

// The converter over a stream's life: input, the flush at its end, and the
// next stream's input on the same converter, as the voice keeps one
// converter from stream to stream.
class TestSpeechConverter : public QObject
{
    Q_OBJECT
private slots:
    void streamAfterStream_data();
    void streamAfterStream();
    void chunksTooSmallForTheStretcher();
    void samplesWithoutResampling_data();
    void samplesWithoutResampling();
};

void TestSpeechConverter::streamAfterStream_data()
{
    QTest::addColumn<int>("inputRate");
    QTest::addColumn<int>("inputChannels");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("speed");

    // Every stretch a rate of the voice asks for, and none.
    std::set<double> speeds{1.0};
    for (int rate = -10; rate <= 10; ++rate) {
        int wpm = 0;
        double stretch = 1.0;
        SpVoice::rateToSpeed(rate, &wpm, &stretch);
        speeds.insert(stretch);
    }
    for (int type = SpeechFormatTable::FirstType; SpeechFormatTable::isKnown(type); ++type)
        for (double speed : speeds)
            QTest::addRow("22050 to %d, speed %.4f", type, speed) << 22050 << 1 << type << speed;
    // Wave files come at any format, at normal speed.
    for (int rate : {8000, 11025, 44100, 48000})
        for (int channels : {1, 2})
            QTest::addRow("wave %d/%d to 22k mono", rate, channels) << rate << channels << int(SAFT22kHz16BitMono) << 1.0;
}

void TestSpeechConverter::streamAfterStream()
{
    QFETCH(int, inputRate);
    QFETCH(int, inputChannels);
    QFETCH(int, type);
    QFETCH(double, speed);
    const SpeechPcmFormat format = SpeechFormatTable::format(type);
    SpeechSampleConverter converter(inputRate, inputChannels, format, speed, 1.0);
    const QVector<qint16> input = tone(inputRate / 2, inputRate, inputChannels);
    const double expected = inputRate / 2 * converter.ratio();

    for (int stream = 0; stream < 3; ++stream) {
        QByteArray out;
        // Chunks as the synthesizer hands them: a long one, short ones, an empty one.
        const int frames = int(input.size() / inputChannels);
        int at = 0;
        for (int size : {frames / 2, 7, 1, 0, 300, frames}) {
            const int n = qMin(size, frames - at);
            out += converter.convert(input.constData() + at * inputChannels, n);
            at += n;
        }
        out += converter.flush();
        // A second flush adds nothing and breaks nothing.
        QVERIFY(converter.flush().isEmpty());
        const double got = double(out.size()) / format.bytesPerFrame();
        QVERIFY2(std::abs(got - expected) < expected * 0.05 + 64,
                 qPrintable(QStringLiteral("stream %1: %2 frames, expected %3").arg(stream).arg(got).arg(expected)));
        QVERIFY2(peakOf(out, format) > 4000, qPrintable(QStringLiteral("stream %1 silent").arg(stream)));
        // The voice clears a converter it keeps for the next stream; the
        // stream after this one comes without it.
        if (stream == 1)
            converter.clear(), converter.setSpeed(speed);
    }
}

void TestSpeechConverter::chunksTooSmallForTheStretcher()
{
    // At a stretch the time-stretcher gives nothing back for a few samples;
    // that must not end the resampler's input.
    const SpeechPcmFormat format = SpeechFormatTable::format(SAFT48kHz16BitStereo);
    SpeechSampleConverter converter(22050, 1, format, 0.9987, 1.0);
    const QVector<qint16> input = tone(22050, 22050);
    QByteArray out;
    for (int at = 0; at + 16 <= input.size(); at += 16)
        out += converter.convert(input.constData() + at, 16);
    out += converter.flush();
    out += converter.convert(input.constData(), int(input.size()));
    out += converter.flush();
    const double got = double(out.size()) / format.bytesPerFrame();
    QVERIFY2(std::abs(got - 2 * 48000 / 0.9987) < 48000 * 0.1, qPrintable(QString::number(got)));
}

void TestSpeechConverter::samplesWithoutResampling_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gain");
    // 22 kHz 16-bit mono, 16-bit stereo, 8-bit mono.
    for (double gain : {1.0, 0.5, 0.0})
        for (int type : {int(SAFT22kHz16BitMono), SAFT22kHz16BitMono + 1, SAFT22kHz16BitMono - 2})
            QTest::addRow("type %d, gain %.1f", type, gain) << type << gain;
}

void TestSpeechConverter::samplesWithoutResampling()
{
    // At the synthesizer's own rate every sample comes out, in order, at
    // the gain, on every channel: nothing dropped, doubled or shifted.
    QFETCH(int, type);
    QFETCH(double, gain);
    const SpeechPcmFormat format = SpeechFormatTable::format(type);
    SpeechSampleConverter converter(22050, 1, format, 1.0, gain);
    QVector<qint16> input(3000);
    for (int i = 0; i < input.size(); ++i)
        input[i] = qint16((i * 7919) % 65536 - 32768);
    QByteArray out;
    for (int at = 0, size = 1; at < input.size(); at += size, size = size * 3 + 1)
        out += converter.convert(input.constData() + at, qMin(size, int(input.size()) - at));
    out += converter.flush();
    QCOMPARE(out.size(), input.size() * format.bytesPerFrame());
    const int scale = int(std::lround(gain * 4096));
    for (int i = 0; i < input.size(); ++i) {
        const qint16 expected = qint16((input[i] * scale) >> 12);
        for (int c = 0; c < format.channels; ++c) {
            const int got = format.bitsPerSample == 16
                ? reinterpret_cast<const qint16 *>(out.constData())[i * format.channels + c]
                : int(uchar(out[i * format.channels + c]));
            const int want = format.bitsPerSample == 16 ? expected : (expected >> 8) + 128;
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("sample %1 channel %2: %3, expected %4").arg(i).arg(c).arg(got).arg(want)));
        }
    }
}

QTEST_GUILESS_MAIN(TestSpeechConverter)
#include "tst_speech_converter.moc"
