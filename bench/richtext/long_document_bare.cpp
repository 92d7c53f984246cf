// The bare Qt program of the long document comparison: a main window with
// a QTextEdit holding the file named on its command line, read and decoded
// as UTF-8 and given to setPlainText. Prints "PAINTED <ms>" once the first
// paint after that has gone out, "LAID <ms>" once Qt's layout has reached
// the last paragraph (it lays the document out in steps, on the interface
// thread), both counted from the start of main, then "PEAK <KiB>", its
// peak resident memory, and ends.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <cstdio>

namespace {
long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

class PaintWatch : public QObject
{
public:
    std::function<void()> painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && painted) {
            auto once = std::move(painted);
            painted = nullptr;
            QTimer::singleShot(0, this, once);
        }
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QMainWindow window;
    auto *text = new QTextEdit;
    window.setCentralWidget(text);
    window.resize(743, 533);
    window.show();
    QFile file(app.arguments().value(1));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    text->setPlainText(QString::fromUtf8(file.readAll()));
    PaintWatch watch;
    watch.painted = [&clock] {
        std::printf("PAINTED %lld\n", clock.elapsed());
        std::fflush(stdout);
    };
    text->viewport()->installEventFilter(&watch);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const QTextBlock last = text->document()->lastBlock();
        if (last.layout()->lineCount() == 0)
            return;
        poll.stop();
        std::printf("LAID %lld\nPEAK %ld\n", clock.elapsed(), statusKiB("VmHWM:"));
        std::fflush(stdout);
        app.quit();
    });
    poll.start(20);
    return app.exec();
}
