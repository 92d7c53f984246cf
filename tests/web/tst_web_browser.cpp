/*
 * Drives a browser widget whose web engine is loaded late, through a plugin, and checks
 * navigation, clipboard copies, the program's own pages and saving to disk. The first test needs a
 * process that does not hold the engine yet, so it must stay ahead of the tests that load it; Qt
 * Test runs the slots in the order they are declared. Each test gets a new window and browser from
 * init(), while the loaded engine stays for the whole process. Page loads end in a signal, so the
 * tests attach a spy first, start the navigation and then wait. The full disk case is split in
 * two: one slot starts a run of its own, and the other does the work inside it.
 */
#include "SmallDisk.h"
#include "WebBrowser.h"
#include "WebEngineBackend.h"
#include "WebEngineEnvironment.h"
#include "WebEnginePluginLoader.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QPdfWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Milliseconds. The waits poll, so a quick load goes on at once and the full minute passes only
// before a failure.
constexpr int LoadTimeout = 60000;

// Returns the full path, ready for Navigate(). It ends the process on failure because QVERIFY
// cannot be used in a function that returns a value. A short write counts as a failure too.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Whether the engine's libraries are in this process.
bool engineLoaded()
{
    // The kernel lists the files mapped into the process here, so a library that came with a
    // plugin at run time is found as well as a linked one.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libQt6WebEngineCore");
}

// The umlauts show whether text keeps its encoding on the way to the clipboard, and the ids are
// what selectParagraph() looks up. savePageWritesTheFile() inserts its picture before the closing
// body tag, so that tag must stay.
const QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Probe</title></head>"
                        "<body><p id=\"a\">Erster Absatz über Bäume.</p>"
                        "<p id=\"b\">Zweiter Absatz.</p></body></html>";

} // namespace

class TestWebBrowser : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again for every data row. Nothing is shown
    // here, so a test starts with no engine view until it shows the window or navigates.
    void init()
    {
        // Deletes the window of the previous test and with it the browser, which is its child. The
        // old m_browser pointer is invalid from here until it is set again two lines on.
        m_window.reset(new QWidget);
        m_window->resize(800, 600);
        m_browser = new WebBrowser(m_window.get());
        m_browser->resize(780, 580);
    }

    void engineIsMadeOnlyWhenNeeded()
    {
        // The program links none of the engine: it comes with the plugin.
        QVERIFY(!engineLoaded());
        // Null at this point, so the context found at the end of the test was made along with the
        // engine.
        QVERIFY(!QOpenGLContext::globalShareContext());
        // An explicit hide keeps a child hidden when its parent is shown. Without it the next line
        // would show the browser too and the engine would be made too early.
        m_browser->hide();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Nothing that needs a page makes one.
        QVERIFY(!m_browser->ExecWB(WebBrowser::OLECMDID_COPY));
        QVERIFY(!m_browser->ExecWB(WebBrowser::OLECMDID_SELECTALL));
        m_browser->GoBack();
        m_browser->Refresh();
        m_browser->setFocus();
        QCOMPARE(m_browser->LocationURL(), QString());
        QCOMPARE(m_browser->selectedText(), QString());
        QVERIFY(!m_browser->isEngineCreated());
        QVERIFY(!engineLoaded());
        QVERIFY(!m_browser->engineView());
        QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("WebBrowser1View")));

        m_browser->show();
        QVERIFY(m_browser->isEngineCreated());
        QVERIFY(m_browser->engineView());
        QCOMPARE(m_window->findChildren<QWidget *>(QStringLiteral("WebBrowser1View")).size(), 1);
        QVERIFY(!m_browser->unavailableMessage());
        QVERIFY(engineLoaded());
        // Made late, the context the engine shares must still be there
        // before the engine starts, or its first view crashes.
        QVERIFY(QOpenGLContext::globalShareContext());
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    }

    // The empty folder comes first in the list, so the loader has to pass over it and go on to the
    // folder that holds the plugin.
    void pluginIsTakenFromTheFirstFolderHoldingIt()
    {
        QTemporaryDir empty;
        const QString built = QDir(qEnvironmentVariable("VORLESA_APP_DIR")).filePath(QStringLiteral("plugins"));
        QVERIFY(QFileInfo::exists(QDir(built).filePath(WebEnginePluginLoader::fileName())));
        QVERIFY(WebEnginePluginLoader::searchDirectories().startsWith(built));
        QString error;
        WebEngineBackend *backend = WebEnginePluginLoader::load({empty.path(), built}, &error);
        QVERIFY2(backend, qPrintable(error));
        // Loaded once: a second browser gets the same engine.
        QCOMPARE(WebEnginePluginLoader::load(), backend);
    }

    // The window is never shown here, so it is Navigate() itself that must create the engine, and
    // before it returns.
    void navigateCreatesTheEngineAndReportsCompletion()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("seite.html"), page);
        QSignalSpy completed(m_browser, &WebBrowser::NavigateComplete2);
        QVERIFY(!m_browser->isEngineCreated());
        QVERIFY(m_browser->Navigate(path));   // a plain path, as typed into the address box
        QVERIFY(m_browser->isEngineCreated());
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), LoadTimeout);

        const QString expected = QUrl::fromLocalFile(path).toString();
        QCOMPARE(completed.first().first().toString(), expected);
        QCOMPARE(m_browser->LocationURL(), expected);
        // The closing step tells local files by these slashes.
        QVERIFY(m_browser->LocationURL().contains(QLatin1String("///")));
    }

    void addressesAsTyped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::newRow("host without scheme") << "www.cnn.com" << "http://www.cnn.com";
        QTest::newRow("host with path") << "www.voanews.com/deutsch" << "http://www.voanews.com/deutsch";
        QTest::newRow("full address") << "https://www.bbc.co.uk/" << "https://www.bbc.co.uk/";
        // The space stays readable because toString() decodes it; the encoded form would have %20
        // there.
        QTest::newRow("local file") << "/tmp/x y.pdf" << "file:///tmp/x y.pdf";
        QTest::newRow("empty") << "" << "";
    }
    void addressesAsTyped()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QCOMPARE(WebBrowser::urlFromAddress(address).toString(), url);
    }

    void selectAllThenCopyPutsThePageTextOnTheClipboard()
    {
        QTemporaryDir dir;
        loadPage(dir);
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));

        // Nothing selected: copy leaves the clipboard alone.
        bool copied = false;
        // The callback must come even when there is nothing to copy. Waiting for it shows that the
        // copy is over, so the unchanged clipboard means something.
        QVERIFY(m_browser->ExecWB(WebBrowser::OLECMDID_COPY, WebBrowser::OLECMDEXECOPT_DODEFAULT,
                                  [&copied] { copied = true; }));
        QTRY_VERIFY(copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));

        // Without this reset the wait below would pass at once on the first copy's flag, and the
        // clipboard would be read too soon.
        copied = false;
        QVERIFY(m_browser->ExecWB(WebBrowser::OLECMDID_SELECTALL));
        QVERIFY(m_browser->ExecWB(WebBrowser::OLECMDID_COPY, WebBrowser::OLECMDEXECOPT_DODEFAULT,
                                  [&copied] { copied = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(copied, 10000);
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(text.contains(QStringLiteral("Erster Absatz über Bäume.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Zweiter Absatz.")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("<p")));
    }

    // The clipboard is read straight after the copy, without a callback. This relies on
    // selectParagraph() having waited until selectedText() is filled.
    void copyTakesTheSelection()
    {
        QTemporaryDir dir;
        loadPage(dir);
        selectParagraph("b");
        QVERIFY(m_browser->ExecWB(WebBrowser::OLECMDID_COPY));
        QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("Zweiter Absatz."));
    }

    void pdfIsShownByTheEngine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bericht.pdf"));
        {
            // The block ends the painter first and then the writer, in reverse order of
            // declaration, so the PDF is complete before the engine opens it.
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.drawText(QPointF(200, 200), QStringLiteral("Ein Bericht"));
        }
        QSignalSpy completed(m_browser, &WebBrowser::NavigateComplete2);
        m_browser->Navigate(path);
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), LoadTimeout);
        // Had the engine offered it as a download, the page would not have
        // moved to the file.
        QCOMPARE(m_browser->LocationURL(), QUrl::fromLocalFile(path).toString());
    }

    // The program's own page of a file: under the file's address when the
    // engine takes it at once, from a file of the browser's own when it is
    // too large; either way its text is the page's, and a navigation ends it.
    void showHtmlShowsTheProgramsOwnPage_data()
    {
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<bool>("underItsAddress");
        QTest::newRow("small") << 2 << true;
        QTest::newRow("larger than the engine takes at once") << 40000 << false;
    }
    void showHtmlShowsTheProgramsOwnPage()
    {
        QFETCH(int, paragraphs);
        QFETCH(bool, underItsAddress);
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < paragraphs; ++i)
            html += QStringLiteral("<p>Absatz über Bäume %1.</p>").arg(i);
        html += QStringLiteral("</body></html>");
        // Guards the data rows: the limit is 1 MiB of UTF-8, not of characters. Two paragraphs
        // make 84 bytes; 40000 make 1,308,916, which is above 1,048,576.
        QCOMPARE(html.toUtf8().size() > 1024 * 1024, !underItsAddress);
        QTemporaryDir dir;
        // No file of this name is written, so the text shown can only come from the html passed
        // in.
        const QUrl address = QUrl::fromLocalFile(dir.filePath(QStringLiteral("brief.rtf")));
        m_window->show();
        QSignalSpy completed(m_browser, &WebBrowser::NavigateComplete2);
        QVERIFY(m_browser->showHtml(html, address));
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), LoadTimeout);
        QVERIFY(m_browser->showsOwnPage());
        if (underItsAddress) {
            QCOMPARE(m_browser->LocationURL(), address.toString());
        } else {
            const QUrl shown(m_browser->LocationURL());
            QVERIFY2(shown.isLocalFile() && shown.fileName() == QLatin1String("brief.rtf.html"),
                     qPrintable(shown.toString()));
        }
        bool copied = false;
        QVERIFY(m_browser->ExecWB(WebBrowser::OLECMDID_SELECTALL));
        QVERIFY(m_browser->ExecWB(WebBrowser::OLECMDID_COPY, WebBrowser::OLECMDEXECOPT_DODEFAULT,
                                  [&copied] { copied = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(copied, 10000);
        const QString text = QGuiApplication::clipboard()->text();
        // Checking the first and the last paragraph shows that neither end of a large page was cut
        // off.
        QVERIFY(text.startsWith(QStringLiteral("Absatz über Bäume 0.")));
        QVERIFY(text.trimmed().endsWith(QStringLiteral("Absatz über Bäume %1.").arg(paragraphs - 1)));

        m_browser->Navigate(writeFile(dir, QStringLiteral("seite.html"), page));
        // The spy already holds the completion of showHtml(), so the navigation is the second one.
        QTRY_VERIFY_WITH_TIMEOUT(completed.size() == 2, LoadTimeout);
        QVERIFY(!m_browser->showsOwnPage());
    }

    void savePageWritesTheFile()
    {
        QTemporaryDir dir;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("bild.png"))));
        // The relative picture name resolves because loadPage() writes the page into the same
        // folder as bild.png.
        loadPage(dir, QByteArray(page).replace("</body>", "<img src=\"bild.png\"></body>"));
        const QString target = dir.filePath(QStringLiteral("kopie.html"));
        QSignalSpy saved(m_browser, &WebBrowser::saveFinished);
        QVERIFY(m_browser->savePage(target));
        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), LoadTimeout);
        QCOMPARE(saved.first().at(0).toString(), target);
        QVERIFY(saved.first().at(1).toBool());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QStringLiteral("Zweiter Absatz.")));
        // The page's resources come along, in the folder the page names.
        QVERIFY2(html.contains(QStringLiteral("kopie_files/bild.png")), qPrintable(html));
        // PNG is lossless, so the colour must match exactly. A missing picture gives an invalid
        // colour, which is not equal to red.
        QVERIFY(QImage(dir.filePath(QStringLiteral("kopie_files/bild.png"))).pixelColor(1, 1) == QColor(Qt::red));
    }

    // A save onto a nearly full disk keeps the old file and says why.
    void savePageOnAFullDiskKeepsTheOldFile()
    {
        QString skip;
        const ChildRun child = SmallDisk::run("fullDiskChild", &skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(SmallDisk::passed(child, "fullDiskChild"));
    }
    void fullDiskChild_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("web page") << false;
        QTest::newRow("PDF") << true;
    }
    void fullDiskChild()
    {
        // Qt Test calls this slot in a normal run too, once per row, and it must do nothing there.
        if (!ChildRun::isChild())
            QSKIP("run by savePageOnAFullDiskKeepsTheOldFile");
        QFETCH(bool, pdf);
        QTemporaryDir dir;
        if (pdf) {
            const QString path = dir.filePath(QStringLiteral("bericht.pdf"));
            {
                QPdfWriter writer(path);
                QPainter painter(&writer);
                painter.drawText(QPointF(200, 200), QStringLiteral("Ein Bericht"));
            }
            QSignalSpy completed(m_browser, &WebBrowser::NavigateComplete2);
            m_window->show();
            m_browser->Navigate(path);
            QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), LoadTimeout);
        } else {
            loadPage(dir);
        }
        QTemporaryDir diskFolder;
        // Mounted over diskFolder with 64 KiB, so files written there from now on lie on the small
        // disk. The page was loaded from another folder and does not use up its space. Declared
        // after diskFolder, the disk is destroyed before the folder is removed.
        const SmallDisk disk(diskFolder.path(), 64);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipMessage()));
        const QString target = diskFolder.filePath(pdf ? QStringLiteral("alt.pdf") : QStringLiteral("alt.html"));
        const QByteArray old(2830, 'a');
        writeFile(diskFolder, QFileInfo(target).fileName(), old);
        // Must come after the old file is written, which needs space itself, and before the save,
        // which must find none.
        QVERIFY(disk.fill());

        QStringList messages;
        // Collects the messages instead of presenting them, so the test can check that one failed
        // save reports exactly once.
        m_browser->setMessagePresenter([&messages](const QString &text) { messages.append(text); });
        QSignalSpy saved(m_browser, &WebBrowser::saveFinished);
        QVERIFY(m_browser->savePage(target));
        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), LoadTimeout);
        // The signal carries the target path and then the success flag; it is expected after a
        // failed save as well.
        QVERIFY(!saved.first().at(1).toBool());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("nicht genug Platz")), qPrintable(messages.first()));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == old);
    }

private:
    // Returns when the page has finished loading. The spy is new on each call, so earlier
    // navigations of the same browser do not count.
    void loadPage(const QTemporaryDir &dir, const QByteArray &content = page)
    {
        QVERIFY(dir.isValid());
        const QString path = writeFile(dir, QStringLiteral("seite.html"), content);
        m_window->show();
        QSignalSpy completed(m_browser, &WebBrowser::NavigateComplete2);
        m_browser->Navigate(path);
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), LoadTimeout);
    }

    // The id goes into a quoted script string as it is, so it must not contain a single quote. The
    // selection arrives some time after the script is started, hence the wait.
    void selectParagraph(const char *id)
    {
        QVERIFY(m_browser->runJavaScript(
            QStringLiteral("window.getSelection().selectAllChildren(document.getElementById('%1'));")
                .arg(QLatin1String(id))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_browser->selectedText().isEmpty(), 10000);
    }

    // Owns the window, and through it the browser, so m_browser is a plain pointer that must not
    // be deleted by itself.
    std::unique_ptr<QWidget> m_window;
    WebBrowser *m_browser = nullptr;
};

int main(int argc, char *argv[])
{
    // Comes before QApplication so that what it prepares is in place when Qt starts up.
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    // Declared after the application and so destroyed before it; the last window is still held by
    // the test, and widgets must go before QApplication does.
    TestWebBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_browser.moc"
