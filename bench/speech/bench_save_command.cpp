// Saving a 10,000-word document to "48kHz 16Bit Stereo" through the
// document window's command (dialog answered, message box taken), against
// the raw library synthesizing the same text to memory, in interleaved
// rounds; target: the median ratio at most 1.25.
#include "BenchText.h"
#include "FakeDocumentHost.h"
#include "RichTextBox.h"
#include "SpVoice.h"
#include "VoiceSettingsPanel.h"
#include "WaveFileCommands.h"
#include "frmDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString text = BenchText::germanWords(10000);
    QTemporaryDir dir;
    FakeDocumentHost host;
    frmDocument doc(&host);
    SpVoice::startEngine();
    // The engine has to be ready before the first round, or its start-up would be timed as part of
    // the save.
    while (!doc.Voice()->isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QComboBox *formats = doc.settingsPanel()->FormatCB();
    // The text must match an entry exactly: findText otherwise returns -1, which clears the
    // selection.
    formats->setCurrentIndex(formats->findText(QStringLiteral("48kHz 16Bit Stereo")));
    doc.rtfText()->setText(text);
    const QString path = dir.filePath(QStringLiteral("rede.wav"));
    doc.waveFiles()->comDlg().setRunner([&](ComDlg &d, ComDlg::Kind) { d.FileName = path; return true; });
    bool saved = false;
    // Success is recognised only by how the message begins, so a changed wording makes the round
    // count as failed.
    doc.waveFiles()->setMessageBox([&](QMessageBox::Icon, const QString &, const QString &t) {
        saved = t.startsWith(QLatin1String("WAV erfolgreich"));
    });
    QList<double> ratios;
    for (int round = 0; round < 3; ++round) {
        const double raw = BenchText::raw(QStringLiteral("memory"), text).value(0);
        doc.rtfText()->setSelStart(0);
        // Reset in each round so that an earlier success cannot hide a failed save.
        saved = false;
        QElapsedTimer clock;
        clock.start();
        // The clock is read as soon as this returns and saved is checked right after, so the
        // message has to arrive during the call.
        doc.SpeaktofileBtn_Click();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!saved || raw <= 0) {
            std::printf("round %d: the save or the reference failed\n", round + 1);
            return 1;
        }
        ratios << ms / raw;
        std::printf("round %d: command %.0f ms, raw to memory %.0f ms, %.3fx\n", round + 1, ms, raw, ms / raw);
    }
    std::sort(ratios.begin(), ratios.end());
    // With three rounds this is index 1, the middle one: 1.10, 1.18 and 1.40 give 1.18, so a
    // single slow round does not decide the result.
    const double median = ratios.at(ratios.size() / 2);
    std::printf("median %.3fx raw (target <= 1.25): %s\n", median, median <= 1.25 ? "met" : "MISSED");
    return median <= 1.25 ? 0 : 1;
}
