// Opening a 20 MB UTF-8 text file through File > Open's loader, from the
// call until the document window holds the text and has painted, against
// QTextEdit::setPlainText of the same text (already decoded) in a shown
// QTextEdit until it has painted. Rounds interleave the two; the median of
// the rounds' own ratios must stay at or below 1.3.
#include "DocumentChangeMarks.h"
#include "FakeClipboard.h"
#include "FakeSpeechVoice.h"
#include "FileCommands.h"
#include "frmDocument.h"
#include "frmMain.h"
#include "Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;
constexpr double Target = 1.3;

QByteArray makeText(qint64 size)
{
    const QByteArray line = QStringLiteral("Über den Bäumen zieht ein Gewitter auf, und die Stimme liest weiter. "
                                           "Grüße aus Köln.\n")
                                .toUtf8();
    QByteArray text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
}

void settle()
{
    // Paint events and what follows them.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gross.txt"));
    const QByteArray bytes = makeText(20 * 1024 * 1024);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 2;
    }
    const QString text = QString::fromUtf8(bytes);

    FakeClipboard clipboard;
    frmMain window(nullptr, &clipboard, [] { return new FakeSpeechVoice; });
    window.fileCommands()->setMessagePresenter([](QMessageBox::Icon, const QString &message) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
    });
    window.resize(1000, 700);
    window.show();
    settle();

    std::vector<double> ours, raw, ratios;
    for (int round = 0; round < Rounds; ++round) {
        // The raw library: a shown QTextEdit of the box's size.
        {
            QTextEdit edit;
            edit.resize(700, 500);
            edit.show();
            settle();
            QElapsedTimer clock;
            clock.start();
            edit.setPlainText(text);
            edit.repaint();
            settle();
            raw.push_back(clock.nsecsElapsed() / 1e6);
        }
        {
            bool loaded = false;
            frmDocument *doc = nullptr;
            auto connection = QObject::connect(window.fileCommands(), &FileCommands::documentLoaded,
                                               [&](frmDocument *d, bool ok) {
                                                   loaded = true;
                                                   doc = ok ? d : nullptr;
                                               });
            QElapsedTimer clock;
            clock.start();
            if (!window.LoadDocumentFile(path))
                return 2;
            while (!loaded)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            if (!doc)
                return 2;
            doc->repaint();
            settle();
            ours.push_back(clock.nsecsElapsed() / 1e6);
            QObject::disconnect(connection);
            window.changeMarks().setDocumentChanged(doc->Tag().toInt(), false);
            window.closeDocumentWindow(doc);
            // The closed window goes now, not at an event loop's return.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
        }
        ratios.push_back(ours.back() / raw.back());
        std::printf("round %d: open %.0f ms, setPlainText %.0f ms, ratio %.2f\n", round + 1, ours.back(), raw.back(),
                    ratios.back());
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    std::printf("RESULT open_20MB_ms=%.0f setPlainText_ms=%.0f ratio=%.2f (median of rounds' ratios; target <= %.1f)\n",
                median(ours), median(raw), ratio, Target);
    return ratio <= Target ? 0 : 1;
}
