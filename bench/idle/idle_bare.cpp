// The reference of the idle benchmark: a bare Qt main window of the same
// size with an MDI area and one maximised text edit holding first.txt,
// focused, so that its caret blinks as the program's does.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.menuBar()->addMenu(QStringLiteral("&Datei"));
    auto *area = new QMdiArea;
    window.setCentralWidget(area);
    auto *text = new QTextEdit;
    QFile file(qEnvironmentVariable("VORLESA_APP_DIR") + QStringLiteral("/first.txt"));
    if (file.open(QIODevice::ReadOnly))
        text->setPlainText(QString::fromUtf8(file.readAll()));
    area->addSubWindow(text)->showMaximized();
    window.statusBar()->showMessage(QStringLiteral("Status"));
    window.resize(743, 533);
    window.show();
    text->setFocus();
    return app.exec();
}
