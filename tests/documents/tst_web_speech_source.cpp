/*
 * Checks which text WebSpeechSource::collect hands over for speaking, and what it leaves on the
 * clipboard, using a browser with the real engine. Each test gets a fresh window and browser,
 * loads a local page if it needs one, then calls collect with an address and a callback that
 * records the text and counts its calls. The callback may run before collect returns or later,
 * when the page's copy has arrived, so the page tests wait for the count while the others check it
 * directly.
 */
#include "DefaultStartPage.h"
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"
#include "WebSpeechSource.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Milliseconds, compared with QElapsedTimer::elapsed() in loadPage().
constexpr int LoadTimeout = 60000;

QClipboard *clipboard() { return QGuiApplication::clipboard(); }

} // namespace

// The Speak command's text in the web view, with the real engine.
class TestWebSpeechSource : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Replacing the window deletes the previous one together with its child browser, so no
        // page, selection or engine state carries over. m_browser points to a deleted object until
        // it is assigned below.
        m_window.reset(new QWidget);
        m_window->resize(800, 600);
        m_browser = new WebBrowser(m_window.get());
        m_browser->resize(780, 580);
        m_spoken.clear();
        m_readyCalls = 0;
    }

    void documentAddressSpeaksTheClipboardUnchanged()
    {
        QTemporaryDir dir;
        loadPage(dir);
        clipboard()->setText(QStringLiteral("Text aus Word"));
        // The address passed is a PDF's, although an HTML page is loaded. It is the address that
        // decides here, not what the browser shows.
        QVERIFY(WebSpeechSource::collect(m_browser, QStringLiteral("C:\\Briefe\\X.PDF"), collector()));
        // Nothing was copied from the page first.
        QCOMPARE(m_readyCalls, 1);
        QCOMPARE(m_spoken, QStringLiteral("Text aus Word"));
        QCOMPARE(clipboard()->text(), QStringLiteral("Text aus Word"));
    }

    void nothingSelectedSpeaksTheWholePage()
    {
        QTemporaryDir dir;
        const QString address = loadPage(dir);
        clipboard()->setText(QStringLiteral("alt"));
        QVERIFY(WebSpeechSource::collect(m_browser, address, collector()));
        // Starts at 0 and must reach 1: the copy from the page is delivered only while events are
        // handled.
        QTRY_COMPARE_WITH_TIMEOUT(m_readyCalls, 1, 10000);
        QVERIFY2(m_spoken.contains(QStringLiteral("Erster Absatz über Bäume.")), qPrintable(m_spoken));
        QVERIFY2(m_spoken.contains(QStringLiteral("Zweiter Absatz.")), qPrintable(m_spoken));
        QVERIFY(!m_spoken.contains(QLatin1String("alt")));
        QCOMPARE(clipboard()->text(), m_spoken);
    }

    void aSelectionSpeaksJustThat()
    {
        QTemporaryDir dir;
        const QString address = loadPage(dir);
        m_browser->runJavaScript(QStringLiteral(
            "window.getSelection().selectAllChildren(document.getElementById('b'));"));
        // The selection reaches the browser object some time after the script; collecting earlier
        // could find none and take the whole page.
        QTRY_VERIFY_WITH_TIMEOUT(!m_browser->selectedText().isEmpty(), 10000);
        QVERIFY(WebSpeechSource::collect(m_browser, address, collector()));
        QTRY_COMPARE_WITH_TIMEOUT(m_readyCalls, 1, 10000);
        QCOMPARE(m_spoken.trimmed(), QStringLiteral("Zweiter Absatz."));
        QCOMPARE(clipboard()->text(), m_spoken);
    }

    void withoutAPageTheClipboardIsEmptied()
    {
        // A web view switched to but never navigated: nothing to copy, and
        // no engine is made for it.
        clipboard()->setText(QStringLiteral("alt"));
        QVERIFY(WebSpeechSource::collect(m_browser, QStringLiteral("Http://"), collector()));
        QCOMPARE(m_readyCalls, 1);
        QCOMPARE(m_spoken, QString());
        QCOMPARE(clipboard()->text(), QString());
        QVERIFY(!m_browser->isEngineCreated());
        // Without a browser collect returns false and does not call back, so the count stays at 1
        // from the call before.
        QVERIFY(!WebSpeechSource::collect(nullptr, QString(), collector()));
        QCOMPARE(m_readyCalls, 1);
    }

    void defaultStartPageIsAnAddress()
    {
        // The Web tab navigates to the remembered address only when it holds
        // a "."; the default must pass that test itself.
        QVERIFY(DefaultStartPage::address().contains(QLatin1Char('.')));
        QVERIFY(WebBrowser::urlFromAddress(DefaultStartPage::address()).isValid());
    }

private:
    // The callback holds a pointer to the test object and may run after collect has returned.
    // Counting the calls reveals a text delivered twice, which the stored text alone would not
    // show.
    WebSpeechSource::TextReady collector()
    {
        return [this](const QString &text) {
            ++m_readyCalls;
            m_spoken = text;
        };
    }

    // Writes the page into the caller's directory, which must outlive the load, and returns the
    // address as the browser reports it. Failures end the program through qFatal, since QVERIFY
    // returns without a value and cannot be used in a function that returns a QString.
    QString loadPage(const QTemporaryDir &dir)
    {
        const QString path = dir.filePath(QStringLiteral("seite.html"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                   "<p id=\"a\">Erster Absatz über Bäume.</p><p id=\"b\">Zweiter Absatz.</p>"
                   "</body></html>");
        // Closing writes out the buffered text before the browser opens the file.
        file.close();
        m_window->show();
        QSignalSpy completed(m_browser, &WebBrowser::NavigateComplete2);
        m_browser->Navigate(path);
        // Short waits: one long one would keep handling the engine's events
        // well past the load.
        QElapsedTimer waited;
        waited.start();
        while (completed.isEmpty() && waited.elapsed() < LoadTimeout)
            QTest::qWait(20);
        if (completed.isEmpty())
            qFatal("the page did not load");
        return m_browser->LocationURL();
    }

    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it is never deleted on its own.
    WebBrowser *m_browser = nullptr;
    QString m_spoken;
    int m_readyCalls = 0;
};

int main(int argc, char *argv[])
{
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    // Declared after the application and so destroyed before it, along with the window it holds;
    // widgets must not outlive the QApplication.
    TestWebSpeechSource test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_speech_source.moc"
