// The bare Qt program of the comparison: a main window with an MDI area and
// one maximised text edit holding first.txt. With BARE_WITH_VOICE it also
// makes one speech engine voice and has the engine loaded: its memory, less
// the bare program's, is the engine's share in Vorlesa's.
#include "FirstPaintProbe.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

#ifdef BARE_WITH_VOICE
#include "SpVoice.h"
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *area = new QMdiArea;
    window.setCentralWidget(area);
    auto *text = new QTextEdit;
    QFile file(qEnvironmentVariable("VORLESA_APP_DIR") + QStringLiteral("/first.txt"));
    if (file.open(QIODevice::ReadOnly))
        text->setPlainText(QString::fromUtf8(file.readAll()));
    area->addSubWindow(text)->showMaximized();
#ifdef BARE_WITH_VOICE
    SpVoice voice;
    SpVoice::startEngine();
    const auto settled = [&voice] { return voice.isReady(); };
#else
    const auto settled = [] { return true; };
#endif
    window.resize(743, 533);
    window.show();
    FirstPaintProbe probe(text->viewport(), [&app] { app.quit(); }, settled);
    return app.exec();
}
