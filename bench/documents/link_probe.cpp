// A plain widget window, built with or without QtWebEngine linked in (its
// libraries loaded and initialised) but never used, with or without the
// shared OpenGL context the engine needs: the differences are what having
// the engine in a program costs a process before any engine exists.
#include "ProcessMemory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdio>

#ifdef LINK_WEBENGINE
#include <QWebEngineView>
#endif

int main(int argc, char *argv[])
{
    // What the engine asks of the program before its QApplication exists:
    // one OpenGL context shared by all windows, made at start.
    if (argc > 1 && qstrcmp(argv[1], "--share-gl") == 0)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#ifdef LINK_WEBENGINE
    // A reference the linker cannot drop.
    std::fprintf(stderr, "linked: %s\n", QWebEngineView::staticMetaObject.className());
#endif
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QComboBox);
    layout->addWidget(new QCheckBox(QStringLiteral("Option")));
    layout->addWidget(new QPushButton(QStringLiteral("Start")));
    layout->addWidget(new QTextEdit);
    window.resize(800, 600);
    window.show();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const ProcessMemory::Figures f = ProcessMemory::ofSelf();
    std::printf("RESULT rss=%lld pss=%lld\n", f.rss, f.pss);
    return 0;
}
