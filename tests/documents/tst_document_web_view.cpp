/*
 * Drives document windows with a live web engine against a small local HTML page and checks what
 * the user would see, hear and find on the clipboard or on disk. Tests that need the page store
 * its address first, then open a window through the fixture and click the Web tab, which navigates
 * there. The speech tests go on to select part of the page by script, start a command and compare
 * the fixture's recorded voice calls with the clipboard. Loads, selections and page copies finish
 * only while events are handled, so they are waited for, and a signal spy has to exist before the
 * action it watches.
 */
#include "DocumentWindowFixture.h"

#include "CommandsByName.h"
#include "DefaultStartPage.h"
#include "DocumentLayout.h"
#include "RegistryPaths.h"
#include "WebBrowser.h"
#include "WaveFileCommands.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// In milliseconds, the unit of QElapsedTimer::elapsed(): a load gets one minute before the test
// gives up.
constexpr int LoadTimeout = 60000;

QClipboard *clipboard() { return QGuiApplication::clipboard(); }

// Stores the address the Web tab starts from. The tests call it before they open the window, so
// the value is in place whenever the window reads it.
void rememberWebsite(const QString &address)
{
    mdlRegistry::WriteRegString(RegistryPaths::setting(QStringLiteral("website")), address);
}

// Short waits: one long one would keep handling the engine's events well
// past the load.
bool waitForPage(QSignalSpy &completed)
{
    QElapsedTimer waited;
    waited.start();
    while (completed.isEmpty() && waited.elapsed() < LoadTimeout)
        QTest::qWait(20);
    // False means the time ran out. The spy must have been created before the navigation began,
    // since it records only signals sent after its construction.
    return !completed.isEmpty();
}

} // namespace

// The document window's web view with the real engine: the Web tab, the
// web layout and the Speak command on a page.
class TestDocumentWebView : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test. The page stays on disk as long as m_dir exists, so the
    // tests can share it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("seite.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The ids let a script select one paragraph, and the umlauts show whether the text
        // survives the way to the voice. The file is closed, and so flushed, when the function
        // ends, before a test loads it.
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                   "<p id=\"a\">Erster Absatz über Bäume.</p><p id=\"b\">Zweiter Absatz.</p>"
                   "</body></html>");
        // Kept as a file URL, not a path, because the tests compare it with the address box and
        // the browser's location as text.
        m_page = QUrl::fromLocalFile(path).toString();
    }
    // Qt Test calls this before each test function and each data row. Without it an address stored
    // by one row would still be there for "nothing remembered".
    void init() { DocumentWindowFixture::clearStore(); }

    void webTabGoesToTheRememberedAddress_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("addressBox");
        QTest::addColumn<QString>("status");
        const QString start = DefaultStartPage::address();
        QTest::newRow("no dot: the start page") << true << "Http://" << start << "Website starten  Http://";
        QTest::newRow("nothing remembered") << false << "" << start << "Website starten  " + start;
        QTest::newRow("empty value") << true << "" << start << "Website starten  " + start;
    }
    void webTabGoesToTheRememberedAddress()
    {
        QFETCH(bool, stored);
        QFETCH(QString, remembered);
        QFETCH(QString, addressBox);
        QFETCH(QString, status);
        // Keeps a missing value apart from an empty one: both rows carry "" as the address, but
        // only "empty value" writes it to the store.
        if (stored)
            rememberWebsite(remembered);
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        DocumentWindowFixture::clickTab(doc, "Web");
        QCOMPARE(doc->view_status(), qint16(2));
        QCOMPARE(doc->Combo1()->currentText(), addressBox);
        QCOMPARE(f.host.statusBar.statusText(), status);
        QCOMPARE(f.host.viewSurfaces.last(), 2);
        QCOMPARE(DocumentWindowFixture::selectedTab(doc), QStringLiteral("Web"));
        // The start page is out of reach here; its load is not awaited.
        doc->WebBrowser1()->Stop();
    }

    void webTabShowsALocalPage()
    {
        rememberWebsite(m_page);
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        // Created before the click, because the click itself starts the navigation.
        QSignalSpy completed(doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
        DocumentWindowFixture::clickTab(doc, "Web");
        QCOMPARE(f.host.statusBar.statusText(), "Website starten  " + m_page);
        QVERIFY(waitForPage(completed));
        // The box has to match the browser's own location as well as the stored address, so a box
        // that merely kept its old text over another page would fail.
        QCOMPARE(doc->Combo1()->currentText(), doc->WebBrowser1()->LocationURL());
        QCOMPARE(doc->Combo1()->currentText(), m_page);
        for (const char *shown : {"Picbox2", "WebBrowser1", "CoolBar1"})
            QVERIFY2(f.child(doc, shown)->isVisible(), shown);
        for (const char *hidden : {"PicBox", "rtfText"})
            QVERIFY2(!f.child(doc, hidden)->isVisible(), hidden);
        // The local file is not remembered at close: the page stays as stored.
        QVERIFY(doc->close());
        // The fallback is an empty string, so a value deleted at close would fail the comparison
        // too.
        QCOMPARE(mdlRegistry::ReadRegValue(RegistryPaths::setting(QStringLiteral("website")), QString()), m_page);
    }

    // A switch made by the program leaves the strip on the tab it showed.
    void switchByCodeKeepsTheSelectedTab()
    {
        rememberWebsite(m_page);
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        // Properties and methods are looked up by name at run time. An invalid property here would
        // mean the name is not exposed, which the compiler cannot report.
        QVERIFY(CommandsByName::property(doc, "view_status").isValid());
        doc->setProperty("view_status", 2);
        // The view number is set first, then control_pos2 is invoked; only after both is the web
        // container expected to be visible.
        QVERIFY(CommandsByName::invoke(doc, "control_pos2"));
        QVERIFY(f.child(doc, "Picbox2")->isVisible());
        QCOMPARE(DocumentWindowFixture::selectedTab(doc), QStringLiteral("Text"));

        // The strip still shows Text, so this clicks a tab that is already selected. It must
        // switch the view all the same; reacting only to a change of tab would leave the web view
        // up.
        DocumentWindowFixture::clickTab(doc, "Text");
        QCOMPARE(doc->view_status(), qint16(1));
        QVERIFY(doc->rtfText()->isVisible());
        QVERIFY(!f.child(doc, "Picbox2")->isVisible());
        QCOMPARE(f.host.viewSurfaces.last(), 1);

        DocumentWindowFixture::clickTab(doc, "Web");
        QCOMPARE(doc->view_status(), qint16(2));
        QCOMPARE(DocumentWindowFixture::selectedTab(doc), QStringLiteral("Web"));
        // And back to the text by the program: a click on the Web tab,
        // still selected, shows the web view again.
        doc->setView_status(1);
        // The way back uses control_pos, where the switch to the web view uses control_pos2.
        doc->control_pos();
        QCOMPARE(DocumentWindowFixture::selectedTab(doc), QStringLiteral("Web"));
        DocumentWindowFixture::clickTab(doc, "Web");
        QCOMPARE(doc->view_status(), qint16(2));
        QVERIFY(f.child(doc, "Picbox2")->isVisible());
    }

    void webViewRegions_data()
    {
        // QRect takes left, top, width and height, not the right and bottom edges.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");
        // 800 × 600 pixels inside: 12000 × 9000 twips.
        QTest::newRow("reading buttons") << "Picture1" << QRect(0, 30, 185, 153);
        QTest::newRow("settings panel") << "Picboxsetting" << QRect(0, 203, 185, 249);
        QTest::newRow("button strip") << "Picture3" << QRect(193, 30, 457, 28);
        // The container reaches the right edge, 193 + 607 = 800, and ends at 67 + 513 = 580, where
        // the tab strip takes the last 20 of the 600 pixels.
        QTest::newRow("web container") << "Picbox2" << QRect(193, 67, 607, 513);
        // Same size as its container and placed at 0,0: the position counts from the container,
        // not from the window.
        QTest::newRow("browser") << "WebBrowser1" << QRect(0, 0, 607, 513);
        QTest::newRow("tabs in the band below") << "TabStrip1" << QRect(193, 580, 607, 20);
        QTest::newRow("address bar") << "CoolBar1" << QRect(13, 0, 779, 28);
        QTest::newRow("address box") << "Combo1" << QRect(0, 3, 733, 22);
        QTest::newRow("Start") << "Command3" << QRect(737, 3, 40, 22);
    }
    void webViewRegions()
    {
        // An inch has 1440 twips, so 96 pixels to the inch give 15 twips each. The expected
        // rectangles are whole pixels worked out at that scale and do not hold at another.
        if (Twips::twipsPerPixelX() != 15.0 || Twips::twipsPerPixelY() != 15.0)
            QSKIP("the screen is not at 96 DPI");
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        DocumentWindowFixture f;
        frmDocument *doc = f.open();
        doc->setView_status(2);
        doc->control_pos2();
        // Resized after the switch, so the rectangles checked come from a resize in the web view.
        QVERIFY(DocumentWindowFixture::resizeInside(doc, QSize(800, 600)));
        QCOMPARE(f.placeOf(doc, qPrintable(name)), expected);
    }

    // Resizing the main window keeps the view and recomputes the wrap width
    // all the same, from the main window's width alone.
    void resizingInTheWebViewKeepsIt()
    {
        DocumentWindowFixture f;
        f.setMainInside(9000);
        frmDocument *doc = f.open();
        // With a main window 9000 twips wide inside, the margin is 0.7 * 9000 - 415 = 5885 twips.
        // It is polled because the resize may take effect only once events are handled.
        QTRY_COMPARE(doc->rtfText()->RightMargin(), Twips::toPixelsX(5885));
        doc->setView_status(2);
        doc->control_pos2();
        f.setMainInside(10500);
        // 0.7 * 10500 - 415 gives 6935 twips. The margin changes although the text box is hidden,
        // so the text is already wrapped for the new width when the user returns to it.
        QTRY_COMPARE(doc->rtfText()->RightMargin(), Twips::toPixelsX(0.7 * 10500 - 415));
        QCOMPARE(doc->view_status(), qint16(2));
        QVERIFY(f.child(doc, "Picbox2")->isVisible());
        QVERIFY(!doc->rtfText()->isVisible());
        // The expected place is computed from the document window's present size, in twips and
        // back to pixels, so it fits whatever size the window has at this point.
        const QRect browser = DocumentLayout::toPixels(*DocumentLayout::fromPixels(doc->size(), 0).webLayout().webContainer);
        QCOMPARE(f.child(doc, "Picbox2")->geometry(), browser);
        // Returning to the first width must give the first margin again: it depends on the current
        // width, not on the steps that led there.
        f.setMainInside(9000);
        QTRY_COMPARE(doc->rtfText()->RightMargin(), Twips::toPixelsX(5885));
    }

    void speakReadsThePage_data()
    {
        QTest::addColumn<QString>("selectScript");
        QTest::addColumn<QString>("expected");
        // An empty script leaves the page unselected; select() then returns at once.
        QTest::newRow("nothing selected: the whole page") << "" << "Erster Absatz über Bäume.\n\nZweiter Absatz.";
        QTest::newRow("a selection: just that")
            << "window.getSelection().selectAllChildren(document.getElementById('b'));" << "Zweiter Absatz.";
    }
    void speakReadsThePage()
    {
        QFETCH(QString, selectScript);
        QFETCH(QString, expected);
        DocumentWindowFixture f;
        frmDocument *doc = nullptr;
        QVERIFY(openOnPage(f, doc));
        QVERIFY(select(doc, selectScript));
        // A known old text: if the page were not copied, "alt" would be spoken and the comparison
        // below would fail.
        clipboard()->setText(QStringLiteral("alt"));
        // Drops calls recorded while the window opened, so that the count below covers this
        // command alone.
        f.voice.clearCalls();
        QSignalSpy ownCopies(doc, &frmDocument::pageCopiedToClipboard);
        doc->SpeakBtn_Click();
        // The page's text arrives after the click has returned, hence the wait of up to 10
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(f.voice.spoken.size(), 1, 10000);
        const QString spoken = f.voice.spoken.first();
        // simplified() turns each run of white space into one blank, so the line breaks the engine
        // puts between paragraphs do not matter. The clipboard comparison that follows is exact.
        QVERIFY2(spoken.simplified() == QString(expected).simplified(), qPrintable(spoken));
        QCOMPARE(clipboard()->text(), spoken);
        // Announced as the program's own copy, so the clipboard reader
        // does not read it a second time.
        QCOMPARE(ownCopies.size(), 1);
        QCOMPARE(ownCopies.first().first().toString(), spoken);
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("Sprechen... "));
        QCOMPARE(f.host.readingStates.last(), qMakePair(true, false));
    }

    // The save speaks what the Speak command would (the page's selection
    // or the whole page, by way of the clipboard) into the chosen file, and
    // whatever the address names.
    void saveWritesThePagesSpeech_data()
    {
        QTest::addColumn<QString>("selectScript");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing selected: the whole page") << "" << "" << "Erster Absatz über Bäume.\n\nZweiter Absatz.";
        QTest::newRow("a selection: just that")
            << "window.getSelection().selectAllChildren(document.getElementById('b'));" << ""
            << "Zweiter Absatz.";
        QTest::newRow("a document address: still the page") << "" << "C:\\Briefe\\BERICHT.PDF"
                                                            << "Erster Absatz über Bäume.\n\nZweiter Absatz.";
    }
    void saveWritesThePagesSpeech()
    {
        QFETCH(QString, selectScript);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        DocumentWindowFixture f;
        frmDocument *doc = nullptr;
        QVERIFY(openOnPage(f, doc));
        QVERIFY(select(doc, selectScript));
        // Changes the text in the box without navigating, so the loaded page stays on show while
        // the address names a PDF.
        if (!address.isEmpty())
            doc->Combo1()->setEditText(address);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seite.wav"));
        // Stands in for the file dialog: it fills in the chosen name and returns true as if the
        // user had confirmed.
        doc->waveFiles()->comDlg().setRunner([&](ComDlg &d, ComDlg::Kind) {
            d.FileName = path;
            return true;
        });
        QStringList messages;
        // Collects the texts instead of opening a modal box, which would stop the test until
        // somebody closed it.
        doc->waveFiles()->setMessageBox([&](QMessageBox::Icon, const QString &, const QString &text) { messages << text; });
        clipboard()->setText(QStringLiteral("alt"));
        f.voice.clearCalls();
        QSignalSpy ownCopies(doc, &frmDocument::pageCopiedToClipboard);

        doc->SpeaktofileBtn_Click();
        // The save goes on after the command has returned.
        QTRY_VERIFY_WITH_TIMEOUT(!doc->waveFiles()->isSaving(), 60000);

        QCOMPARE(f.voice.spoken.size(), 1);
        const QString spoken = f.voice.spoken.first();
        QVERIFY2(spoken.simplified() == QString(expected).simplified(), qPrintable(spoken));
        QCOMPARE(clipboard()->text(), spoken);
        QCOMPARE(ownCopies.size(), 1);
        QCOMPARE(ownCopies.first().first().toString(), spoken);
        // Into the file: the stream is set before the text is spoken.
        const auto first = [&](const char *call) {
            // Gives the index of the first recorded call with this beginning, or -1. The check
            // below therefore tests for >= 0 first: a missing stream call would give -1, which is
            // less than the index of "Speak(" and would pass as coming earlier.
            for (int i = 0; i < f.voice.calls.size(); ++i)
                if (f.voice.calls.at(i).startsWith(QLatin1String(call)))
                    return i;
            return -1;
        };
        QVERIFY2(first("setAudioOutputStream") >= 0 && first("setAudioOutputStream") < first("Speak("),
                 qPrintable(f.voice.calls.join(QLatin1Char('|'))));
        // Compares the whole list, so an additional message, such as an error, fails as well.
        QCOMPARE(messages, QStringList{QStringLiteral("WAV erfolgreich geschrieben!")});
        QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("WAV erfolgreich geschrieben"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(doc->view_status(), qint16(2));
    }

    // The counterpart to the save above: with the same PDF address, Speak takes the clipboard's
    // text and leaves the loaded page alone.
    void speakOnADocumentFileReadsTheClipboardAsItIs()
    {
        DocumentWindowFixture f;
        frmDocument *doc = nullptr;
        QVERIFY(openOnPage(f, doc));
        doc->Combo1()->setEditText(QStringLiteral("C:\\Briefe\\BERICHT.PDF"));
        clipboard()->setText(QStringLiteral("Text aus dem Bericht"));
        f.voice.clearCalls();
        QSignalSpy ownCopies(doc, &frmDocument::pageCopiedToClipboard);
        doc->SpeakBtn_Click();
        // Checked without waiting: no page copy is involved, so the text is spoken before the
        // click returns.
        QCOMPARE(f.voice.spoken, QStringList{QStringLiteral("Text aus dem Bericht")});
        QCOMPARE(clipboard()->text(), QStringLiteral("Text aus dem Bericht"));
        // The user's own text: nothing was copied.
        QVERIFY(ownCopies.isEmpty());
    }

private:
    // A document window on the Web tab with the test page loaded.
    bool openOnPage(DocumentWindowFixture &f, frmDocument *&doc)
    {
        rememberWebsite(m_page);
        doc = f.open();
        QSignalSpy completed(doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
        DocumentWindowFixture::clickTab(doc, "Web");
        // doc is already set when this returns false, but the page has not loaded then, so callers
        // wrap the call in QVERIFY.
        return waitForPage(completed);
    }

    // Runs the script that selects part of the page, if any, and waits
    // until the page shows a selection.
    static bool select(frmDocument *doc, const QString &selectScript)
    {
        if (selectScript.isEmpty())
            return true;
        // The script having run is not enough: the browser reports the selection later, and a
        // command started before that could take the whole page.
        return doc->WebBrowser1()->runJavaScript(selectScript)
            && QTest::qWaitFor([doc] { return !doc->WebBrowser1()->selectedText().isEmpty(); }, 10000);
    }

    QTemporaryDir m_dir;
    QString m_page;
};

// Written out instead of using QTEST_MAIN, because the engine's flags and set-up have to be in
// place before the QApplication is constructed.
int main(int argc, char *argv[])
{
    // The default start page must not reach out of the test: every request
    // beyond local files goes to a proxy that is not there.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9");
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    TestDocumentWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_document_web_view.moc"
