#include "SpeechVoice.h"
#include "Startup.h"
#include "frmDocument.h"
#include "frmMain.h"
#include "mdlRegistry.h"

#include <QAction>
#include <QFile>
#include <QtTest>

// Datei › Beenden the moment the window is on screen, while the speech
// engine it has just started still loads: the program ends, and the
// process after it (this test's exit waits for the loading engine). The
// engine comes up once per process: this program has the one case.
class TestQuitWhileEngineLoads : public QObject
{
    Q_OBJECT
private slots:
    void quitWhileTheEngineLoadsEnds()
    {
        QFile::remove(mdlRegistry::storeFilePath());
        // The program's own window, with its real voices.
        Startup startup{QString()};
        QSignalSpy finished(&startup, &Startup::finished);
        bool loadingWhenQuit = false;
        startup.Main();
        frmMain *window = startup.mainWindow();
        QVERIFY(window);
        connect(window, &frmMain::shownOnScreen, this, [&] {
            loadingWhenQuit = !window->activeDocument()->Voice()->isReady();
            window->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();
        });
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(loadingWhenQuit);
        QVERIFY(!startup.mainWindow());
    }
};

QTEST_MAIN(TestQuitWhileEngineLoads)
#include "tst_quit_while_engine_loads.moc"
