// The browser when the web engine's plugin cannot be loaded: a message in
// the view's place, and every step that needs a page fails.
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"
#include "WebEnginePluginLoader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Checks that a missing engine shows up as an error text from the loader, and in the browser as
// one label and refused commands. main() points the application folder at an empty directory, so
// no plugin is found there.
class TestWebBrowserWithoutEngine : public QObject
{
    Q_OBJECT
private slots:
    void aBrokenPluginFileIsReported()
    {
        QTemporaryDir dir;
        // Carries the plugin's real file name, so the loader finds it and fails on its content,
        // not on the search.
        QFile broken(QDir(dir.path()).filePath(WebEnginePluginLoader::fileName()));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a library");
        broken.close();
        QString error;
        QVERIFY(!WebEnginePluginLoader::load({dir.path()}, &error));
        QVERIFY(!error.isEmpty());
        // This folder does not exist; the error must then name the file that was looked for.
        QVERIFY(!WebEnginePluginLoader::load({QDir(dir.path()).filePath(QStringLiteral("fehlt"))}, &error));
        QVERIFY2(error.contains(WebEnginePluginLoader::fileName()), qPrintable(error));
    }

    void theViewShowsAMessageAndStepsFail()
    {
        QWidget window;
        window.resize(600, 400);
        // Deleted by the window, which is its parent and lives on the stack.
        auto *browser = new WebBrowser(&window);
        browser->resize(580, 380);
        QSignalSpy completed(browser, &WebBrowser::NavigateComplete2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(!browser->isEngineCreated());
        QVERIFY(!browser->engineView());
        QLabel *message = browser->unavailableMessage();
        QVERIFY(message);
        QVERIFY(message->isVisible());
        // The exact wording is compared, so a change to the message has to be made here as well.
        QCOMPARE(message->text(), QStringLiteral("Die Webansicht ist nicht verfügbar: Die Web-Engine "
                                                 "konnte nicht geladen werden."));

        QVERIFY(!browser->Navigate(QStringLiteral("www.cnn.com")));
        QVERIFY(!browser->ExecWB(WebBrowser::OLECMDID_SELECTALL));
        // A refused copy must not run its callback: the false return is the caller's only sign.
        bool copied = false;
        QVERIFY(!browser->ExecWB(WebBrowser::OLECMDID_COPY, WebBrowser::OLECMDEXECOPT_DODEFAULT,
                                 [&copied] { copied = true; }));
        QVERIFY(!copied);
        QVERIFY(!browser->savePage(QDir::temp().filePath(QStringLiteral("seite.html"))));
        QVERIFY(!browser->runJavaScript(QStringLiteral("1")));
        browser->GoBack();
        browser->Refresh();
        QCOMPARE(browser->LocationURL(), QString());
        QCOMPARE(browser->selectedText(), QString());
        // Lets pending events run, so that a completion signal sent late would still be counted.
        QTest::qWait(50);
        QVERIFY(completed.isEmpty());

        // Shown again, it keeps its one message.
        browser->hide();
        browser->show();
        // Counts labels at any depth, so a second message added on showing again would make it
        // two.
        QCOMPARE(browser->findChildren<QLabel *>().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // No plugin in the application folder nor beside this binary.
    QTemporaryDir empty;
    // Set before prepare() and the application, so both start with the empty folder in place.
    // Being declared first, the folder is removed last, after the test and the application are
    // gone.
    qputenv("VORLESA_APP_DIR", empty.path().toLocal8Bit());
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    TestWebBrowserWithoutEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_browser_without_engine.moc"
