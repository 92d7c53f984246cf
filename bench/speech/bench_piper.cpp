// A Piper voice. First sound: from Speak (what "Lesen" calls) with a Piper
// voice chosen to the first loud sample on the test sink, against the time
// Piper's package itself needs for the first sentence alone (phonemes and
// the model, the voice loaded), measured in the same run in a process of
// its own; interleaved rounds, target: the median ratio at most 1.2.
// Then the real-time factor (synthesis time over the sound's length) of a
// WAV file of 10,000 words (or the count given), printed beside espeak-ng's
// for the same text through the same voice class.
#include "PiperTestVoice.h"
#include "SinkMonitor.h"
#include "Median.h"
#include "SpFileStream.h"
#include "SpVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <sndfile.h>

#include <cstdio>

namespace {

constexpr int Rounds = 7;
using Clock = SinkMonitor::Clock;

const QString kFirst = QStringLiteral("The sun stood high above the roofs of the town when we finally set out.");
const char *const kSentences[] = {
    "The sun stood high above the roofs of the town when we finally set out. ",
    "On the market square the traders sold apples, pears and fresh herbs from the country around. ",
    "Nobody knew how long the journey would take, yet everyone was in good spirits. ",
    "Behind the old bridge began the path that led through dense woods down to the river. ",
    "Large birds circled above the fields and called to one another with hoarse voices. ",
    "In the evening we reached a small inn, where a fire was burning in the stove. ",
};

QString englishWords(int words)
{
    QString text;
    int n = 0;
    for (int i = 0; n < words; ++i) {
        const QString s = QString::fromUtf8(kSentences[i % 6]);
        text += s;
        n += int(s.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    }
    return text;
}

double seconds(const QString &path)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return 0;
    sf_close(f);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0;
}

// Piper's package on its own: loads the voice once, then times the first
// sentence each time it is asked.
class ModelAlone
{
public:
    bool start(const QString &model)
    {
        static const char script[] = R"(
import sys, time
from piper import PiperVoice
voice = PiperVoice.load(sys.argv[1])
text = sys.argv[2]
list(voice.synthesize(text))
print("ready", flush=True)
for line in sys.stdin:
    start = time.perf_counter()
    for chunk in voice.synthesize(text):
        break
    print((time.perf_counter() - start) * 1000, flush=True)
)";
        m_process.start(QStringLiteral(VORLESA_PIPER_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(script), model, kFirst});
        return line().startsWith("ready");
    }
    double firstSentenceMs()
    {
        m_process.write("go\n");
        bool ok = false;
        const double ms = line().trimmed().toDouble(&ok);
        return ok ? ms : -1;
    }
    ~ModelAlone()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

private:
    QByteArray line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(120000))
                return QByteArray();
        return m_process.readLine();
    }

public:

private:
    QProcess m_process;
};

double waitForSound(SinkMonitor &monitor, Clock::time_point start)
{
    Clock::time_point at;
    QElapsedTimer t;
    t.start();
    while (!monitor.heard(&at)) {
        QCoreApplication::processEvents();
        if (t.elapsed() > 30000)
            return -1;
        QThread::usleep(200);
    }
    return std::chrono::duration<double, std::milli>(at - start).count();
}

double speakToFile(SpVoice &voice, const QString &text, const QString &path)
{
    SpFileStream file;
    file.Format.Type = SAFT22kHz16BitMono;
    if (!file.Open(path, SpFileStream::SSFMCreateForWrite, false))
        return -1;
    SpeechStream *before = voice.AudioOutputStream();
    voice.setAudioOutputStream(&file);
    QElapsedTimer clock;
    clock.start();
    voice.Speak(text, SVSFIsNotXML);
    const double ms = clock.nsecsElapsed() / 1e6;
    voice.setAudioOutputStream(before);
    return file.Close() ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int words = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    if (qEnvironmentVariableIsEmpty("VORLESA_HF_HOME"))
        qputenv("VORLESA_HF_HOME", VORLESA_HF_HOME);
    QString message, model;
    if (PiperTestVoice::fetch(&message, &model) != PiperTestVoice::Ready) {
        std::printf("the Piper voice is not there: %s\n", qPrintable(message));
        return 2;
    }
    const QString piperId = QStringLiteral("piper:") + QFileInfo(model).absoluteFilePath();
    SinkMonitor monitor;
    if (!monitor.start(qEnvironmentVariable("VORLESA_TEST_SINK"))) {
        std::printf("the sink's monitor does not record\n");
        return 2;
    }
    ModelAlone alone;
    if (!alone.start(model)) {
        std::printf("Piper's package alone did not start\n");
        return 2;
    }
    SpVoice voice;
    if (!voice.setVoice(SpObjectToken(piperId, QString()))) {
        std::printf("the Piper voice is not listed\n");
        return 2;
    }
    // The first reading after choosing the voice waits for its model to load,
    // as it does for a user who reads at once; a warm-up takes that.
    voice.Speak(QStringLiteral("Ready."), 0);

    std::printf("First sound with %s, %d interleaved rounds\n", PiperTestVoice::Name, Rounds);
    std::vector<double> ratios, ours, reference;
    for (int round = 0; round < Rounds; ++round) {
        double o = 0, r = 0;
        for (int i = 0; i < 2; ++i) {
            if ((round + i) % 2 == 0) {
                r = alone.firstSentenceMs();
                // The model's own run leaves its inference threads spinning
                // for a while after it; the program's side would share the
                // cores with them, which no user's reading does.
                QElapsedTimer idle;
                idle.start();
                while (idle.elapsed() < 300)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            } else {
                monitor.arm();
                const Clock::time_point start = Clock::now();
                voice.Speak(kFirst + QStringLiteral(" And a second sentence follows it."), SVSFlagsAsync | SVSFPurgeBeforeSpeak);
                o = waitForSound(monitor, start);
                voice.Speak(QString(), SVSFPurgeBeforeSpeak);
                while (!monitor.quietFor(300))
                    QCoreApplication::processEvents();
            }
        }
        if (o <= 0 || r <= 0) {
            std::printf("  round %d failed (program %.0f ms, model %.0f ms)\n", round + 1, o, r);
            return 1;
        }
        ratios.push_back(o / r);
        ours.push_back(o);
        reference.push_back(r);
        std::printf("  round %d: first sound %.0f ms, first sentence alone %.0f ms, ratio %.3f\n", round + 1, o, r, o / r);
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    const bool met = ratio <= 1.2;
    std::printf("RESULT first sound: %.0f ms against the model's %.0f ms for the first sentence, ratio %.3f "
                "(target <= 1.20): %s\n",
                median(ours), median(reference), ratio, met ? "met" : "MISSED");
    std::fflush(stdout);

    QTemporaryDir dir;
    const QString text = englishWords(words);
    const QString piperWav = dir.filePath(QStringLiteral("piper.wav")), espeakWav = dir.filePath(QStringLiteral("espeak.wav"));
    const double piperMs = speakToFile(voice, text, piperWav);
    SpVoice espeak;
    if (!espeak.setVoice(SpObjectToken(QStringLiteral("en-US"), QString())) && !espeak.setVoice(SpObjectToken(QStringLiteral("en"), QString())))
        std::printf("  (no English espeak-ng voice: espeak-ng speaks with its first voice)\n");
    const double espeakMs = speakToFile(espeak, text, espeakWav);
    const double piperSeconds = seconds(piperWav), espeakSeconds = seconds(espeakWav);
    if (piperMs <= 0 || espeakMs <= 0 || piperSeconds <= 0 || espeakSeconds <= 0) {
        std::printf("the WAV files were not written\n");
        return 1;
    }
    std::printf("RESULT %d words to a 22 kHz WAV: Piper %.1f s for %.0f s of speech, real-time factor %.4f; "
                "espeak-ng %.1f s for %.0f s, real-time factor %.4f\n",
                words, piperMs / 1000, piperSeconds, piperMs / 1000 / piperSeconds, espeakMs / 1000, espeakSeconds,
                espeakMs / 1000 / espeakSeconds);
    return met ? 0 : 1;
}
