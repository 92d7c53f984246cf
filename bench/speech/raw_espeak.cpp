// The raw library for the speech benchmarks:
//   bench_speech_raw first <file> <runs>   median ms from espeak_Synth to its first audio chunk, from idle
//   bench_speech_raw memory <file> 1       ms to synthesize the whole text into memory, and its samples
//   bench_speech_raw wav48 <file> <out>    ms to write the speech to a 48 kHz 16-bit stereo WAV file, through
//                                          the resampler the voices use at its quality, and its frames
#include <espeak-ng/speak_lib.h>
#include <sndfile.h>
#include <soxr.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point g_start, g_first;
bool g_seen = false;
bool g_stopAtFirst = false;
std::vector<short> g_samples;
// wav48: each chunk resampled and written as it comes, as the voice does.
soxr_t g_soxr = nullptr;
SNDFILE *g_wav = nullptr;
sf_count_t g_frames = 0;

void resampleAndWrite(const short *in, size_t frames)
{
    std::vector<short> mono(frames * 48000 / 22050 + 64), stereo;
    size_t done = 0, produced = 0;
    soxr_process(g_soxr, in, frames, &done, mono.data(), mono.size(), &produced);
    stereo.resize(produced * 2);
    for (size_t i = 0; i < produced; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    g_frames += sf_writef_short(g_wav, stereo.data(), sf_count_t(produced));
}

int callback(short *wav, int n, espeak_EVENT *)
{
    if (wav && n > 0) {
        if (!g_seen) {
            g_seen = true;
            g_first = Clock::now();
        }
        if (g_stopAtFirst)
            return 1;
        if (g_wav) {
            resampleAndWrite(wav, size_t(n));
            return 0;
        }
        g_samples.insert(g_samples.end(), wav, wav + n);
    }
    return 0;
}
}

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray text = f.readAll();
    const int runs = std::max(1, atoi(argv[3]));   // or the output file of wav48
    // The same settings as the voices' worker.
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr, espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT) <= 0)
        return 1;
    espeak_SetSynthCallback(callback);
    espeak_SetVoiceByName("de");
    espeak_SetParameter(espeakVOLUME, 100, 0);
    const QByteArray mode(argv[1]);
    if (mode == "first") {
        g_stopAtFirst = true;
        QList<double> times;
        for (int i = 0; i < runs + 1; ++i) {
            // Paced like the voice's runs: each call starts from an idle
            // moment, as a reading does.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            g_seen = false;
            g_start = Clock::now();
            espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
            if (i > 0)   // the first call warms the dictionaries up
                times << std::chrono::duration<double, std::milli>(g_first - g_start).count();
        }
        std::sort(times.begin(), times.end());
        std::printf("%.4f\n", times.at(times.size() / 2));
    } else if (mode == "wav48") {
        g_start = Clock::now();
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        g_soxr = soxr_create(22050, 48000, 1, &error, &io, &quality, nullptr);
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        g_wav = sf_open(argv[3], SFM_WRITE, &info);
        if (error || !g_wav)
            return 1;
        espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        resampleAndWrite(nullptr, 0);   // the resampler's tail
        sf_close(g_wav);
        soxr_delete(g_soxr);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
        std::printf("%.2f %lld\n", ms, (long long)g_frames);
    } else {
        g_start = Clock::now();
        espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
        std::printf("%.2f %zu\n", ms, g_samples.size());
    }
    return 0;
}
