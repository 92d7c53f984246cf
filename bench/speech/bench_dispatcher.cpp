// Time to the first sound with a voice of speech-dispatcher, as heard on
// the sink's monitor: from Lesen in a document window (the voice "German
// (espeak-ng)" of a private speech-dispatcher) to the first loud sample,
// against spd-say speaking the same text with the same module and voice,
// counted from the start of its process. Interleaved rounds, a warm-up of
// each first. Target: the median of the rounds' program / spd-say at most 1.2.
#include "Median.h"
#include "PrivateDispatcher.h"
#include "RichTextBox.h"
#include "RoutingVoice.h"
#include "SinkMonitor.h"
#include "VoiceSettingsPanel.h"
#include "frmDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using Clock = SinkMonitor::Clock;
constexpr int Rounds = 7;
const QString kText = QStringLiteral("Im Garten wachsen Tulpen, Narzissen und Lavendel, und der Gärtner gießt sie "
                                     "jeden Morgen mit frischem Regenwasser.");

double waitForSound(SinkMonitor &monitor, Clock::time_point start)
{
    Clock::time_point at;
    while (!monitor.heard(&at)) {
        if (Clock::now() - start > std::chrono::seconds(10))
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return std::chrono::duration<double, std::milli>(at - start).count();
}

void waitForQuiet(SinkMonitor &monitor)
{
    const Clock::time_point start = Clock::now();
    while (!monitor.quietFor(400) && Clock::now() - start < std::chrono::seconds(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

double program(frmDocument &doc, SinkMonitor &monitor)
{
    doc.rtfText()->setSelStart(0);
    doc.rtfText()->setSelLength(0);
    monitor.arm();
    const Clock::time_point start = Clock::now();
    doc.SpeakBtn_Click();
    const double ms = waitForSound(monitor, start);
    doc.StopBtn_Click();
    waitForQuiet(monitor);
    return ms;
}

double spdSay(SinkMonitor &monitor)
{
    QProcess say;
    monitor.arm();
    const Clock::time_point start = Clock::now();
    say.start(QStringLiteral("spd-say"), {QStringLiteral("-o"), QStringLiteral("espeak-ng"), QStringLiteral("-y"),
                                          QStringLiteral("German"), QStringLiteral("-r"), QStringLiteral("-10"), kText});
    const double ms = waitForSound(monitor, start);
    say.waitForFinished(10000);
    QProcess cancel;
    cancel.start(QStringLiteral("spd-say"), {QStringLiteral("-S")});   // stop what it still says
    cancel.waitForFinished(10000);
    waitForQuiet(monitor);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    PrivateDispatcher dispatcher(dir.path());
    if (!dispatcher.start()) {
        std::fprintf(stderr, "speech-dispatcher did not start\n");
        return 2;
    }
    SinkMonitor monitor;
    if (!monitor.start(qEnvironmentVariable("VORLESA_TEST_SINK"))) {
        std::fprintf(stderr, "no sink to listen to\n");
        return 2;
    }
    frmDocument doc(nullptr);
    doc.resize(900, 600);
    doc.show();
    RoutingVoice::startEngines();
    QElapsedTimer wait;
    wait.start();
    // speech-dispatcher's voices join the list a little after the engine's.
    const QString voice = QStringLiteral("German (espeak-ng)");
    while (doc.settingsPanel()->VoiceCB()->findText(voice) < 0 && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!doc.settingsPanel()->selectVoiceByDescription(voice)) {
        std::fprintf(stderr, "no voice German (espeak-ng)\n");
        return 2;
    }
    doc.rtfText()->setText(kText);
    doc.settingsPanel()->cpvSlider1()->setValue(-1);   // the stored default rate, -10 for speech-dispatcher

    program(doc, monitor);
    spdSay(monitor);
    std::vector<double> ratios, own, tool;
    for (int round = 0; round < Rounds; ++round) {
        const double a = program(doc, monitor);
        const double b = spdSay(monitor);
        if (a < 0 || b <= 0) {
            std::fprintf(stderr, "round %d: no sound (%.1f, %.1f)\n", round, a, b);
            return 1;
        }
        own.push_back(a);
        tool.push_back(b);
        ratios.push_back(a / b);
    }
    const double ratio = median(ratios);
    std::printf("speech-dispatcher voice, Lesen to first sound (median of %d rounds): %.1f ms; spd-say %.1f ms; "
                "ratio %.2f (target <= 1.2)\n",
                Rounds, median(own), median(tool), ratio);
    return ratio <= 1.2 ? 0 : 1;
}
