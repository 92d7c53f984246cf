// Saving a 10,000-word document to "48kHz 16Bit Stereo" through the
// document window's command (dialog answered, message box taken), against
// the raw library synthesizing the same text to memory, in 5 interleaved
// rounds; target: the median ratio at most 1.25. The same text, voice
// ("de") and rate (175 words a minute) on both sides; each round saves a
// new file (replacing the last round's would add the removal of a 650 MB
// file to some rounds only), and the file must hold as much speech as the
// reference synthesized.
#include "BenchText.h"
#include "FakeDocumentHost.h"
#include "RichTextBox.h"
#include "SpVoice.h"
#include "VoiceSettingsPanel.h"
#include "WaveFileCommands.h"
#include "frmDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int Rounds = 5;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString text = BenchText::germanWords(10000);
    QTemporaryDir dir;
    FakeDocumentHost host;
    frmDocument doc(&host);
    SpVoice::startEngine();
    while (!doc.Voice()->isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QComboBox *formats = doc.settingsPanel()->FormatCB();
    formats->setCurrentIndex(formats->findText(QStringLiteral("48kHz 16Bit Stereo")));
    // The window's stored default is -1 (156 words a minute, 12 % more
    // speech than the reference's); 0 is the synthesizer's own 175.
    doc.settingsPanel()->cpvSlider1()->setValue(0);
    doc.rtfText()->setText(text);
    QString path;
    doc.waveFiles()->comDlg().setRunner([&](ComDlg &d, ComDlg::Kind) { d.FileName = path; return true; });
    bool saved = false;
    doc.waveFiles()->setMessageBox([&](QMessageBox::Icon, const QString &, const QString &t) {
        saved = t.startsWith(QLatin1String("WAV erfolgreich"));
    });
    QList<double> ratios;
    for (int round = 0; round < Rounds; ++round) {
        QList<double> reference;
        double ms = 0;
        path = dir.filePath(QStringLiteral("rede-%1.wav").arg(round + 1));
        saved = false;
        // Each round starts with the other side.
        for (int side = 0; side < 2; ++side) {
            if ((round + side) % 2 == 0) {
                reference = BenchText::raw(QStringLiteral("memory"), text);
            } else {
                doc.rtfText()->setSelStart(0);
                // The command returns while the file is still being
                // written; the save ends with saveFinished.
                bool finished = false;
                const auto connection = QObject::connect(doc.waveFiles(), &WaveFileCommands::saveFinished,
                                                         [&finished] { finished = true; });
                QElapsedTimer clock;
                clock.start();
                doc.SpeaktofileBtn_Click();
                while (!finished)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                ms = clock.nsecsElapsed() / 1e6;
                QObject::disconnect(connection);
            }
        }
        const double raw = reference.value(0);
        if (!saved || raw <= 0) {
            std::printf("round %d: the save or the reference failed\n", round + 1);
            return 1;
        }
        // 48 kHz stereo 16-bit against the synthesizer's 22,050 Hz samples.
        const double seconds = (QFileInfo(path).size() - 44) / 4.0 / 48000, rawSeconds = reference.value(1) / 22050;
        QFile::remove(path);
        if (doc.Voice()->Voice().Id() != QLatin1String("de") || doc.settingsPanel()->cpvSlider1()->value() != 0
            || std::abs(seconds / rawSeconds - 1) > 0.02) {
            std::printf("round %d: not the reference's speech (voice %s, rate %d, %.1f s against %.1f s)\n", round + 1,
                        qPrintable(doc.Voice()->Voice().Id()), doc.settingsPanel()->cpvSlider1()->value(), seconds,
                        rawSeconds);
            return 1;
        }
        ratios << ms / raw;
        std::printf("round %d: command %.0f ms, raw to memory %.0f ms, %.3fx (%.1f s of speech)\n", round + 1, ms, raw,
                    ms / raw, seconds);
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.at(ratios.size() / 2);
    std::printf("median %.3fx raw (target <= 1.25): %s\n", median, median <= 1.25 ? "met" : "MISSED");
    return median <= 1.25 ? 0 : 1;
}
