// What the speech back end alone takes in memory: a Qt widget program
// without a window (the libraries the bare program has loaded, so they do
// not count twice) that loads the back end as the shipped program does
// once its window is up (the engine's plugin, its library and voices) and
// makes a voice with its output, as a document window's voice has. It reports like
// the programs of the comparison ("READY", then "RSS <KiB>"), the figure
// being the growth of its resident memory from before the load to after.
#include "FirstPaintProbe.h"
#include "SpVoice.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const long before = FirstPaintProbe::residentKiB();
    std::printf("READY\n");
    std::fflush(stdout);
    SpVoice voice;
    SpVoice::startEngine();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!voice.isReady())
            return;
        poll.stop();
        voice.AudioOutputStream();
        std::printf("RSS %ld\n", FirstPaintProbe::residentKiB() - before);
        std::fflush(stdout);
        app.quit();
    });
    poll.start(1);
    return app.exec();
}
