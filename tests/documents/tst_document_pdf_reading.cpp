/*
 * Opens PDF files in a document window's web view and checks the words, their order and the flags
 * that reach a scripted voice. The files are made once in initTestCase, and tests needing the
 * three-page one skip themselves when no word processor was there to write it. A test opens its
 * file through openOn, starts reading or saving, and then waits, because the text arrives after
 * the command has returned. The last test calls the text source directly with a browser of its
 * own.
 */
#include "DocumentWindowFixture.h"

#include "PdfFixtures.h"
#include "PdfText.h"
#include "RegistryPaths.h"
#include "WaveFileCommands.h"
#include "WebBrowser.h"
#include "WebEngineEnvironment.h"
#include "WebSpeechSource.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Milliseconds.
constexpr int LoadTimeout = 60000;

QClipboard *clipboard() { return QGuiApplication::clipboard(); }

// "Wort-" and "ende" are joined across the line break, while "Binde-" keeps its hyphen and a space
// before the capital of "Strich". The pages follow one another with single spaces, as after
// simplified().
const QString ThreePagesWords = QStringLiteral("Erste Seite mit einem Wortende und einem Binde- Strich. "
                                               "Zweiter Absatz der ersten Seite. Die zweite Seite. Die dritte Seite.");

} // namespace

// A PDF file in the document window's web view, read aloud: the words the
// voice gets are the file's, in order, from its own text (the engine's
// viewer has none to copy).
class TestDocumentPdfReading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { DocumentWindowFixture::clearStore(); }
    void startPages_data();
    void startPages();
    void speakReadsTheFilePageByPage();
    void aScanSaysItHasNoText();
    void saveWritesTheWholeFilesSpeech();
    void aNewReadingStopsTheFilesEarlierOne();

private:
    // Returns false when the page has not loaded in time. The window belongs to the fixture, so
    // doc is valid no longer than f.
    bool openOn(DocumentWindowFixture &f, frmDocument *&doc, const QString &path);
    QTemporaryDir m_dir;
    QString m_threePages;
    QString m_scan;
};

void TestDocumentPdfReading::initTestCase()
{
    // The scan is made before the early return because it needs no word processor. Without one
    // m_threePages stays empty, which is the sign for the other tests to skip.
    m_scan = m_dir.filePath(QStringLiteral("scan.pdf"));
    QVERIFY(PdfFixtures::writeScan(m_scan));
    if (WordProcessor::program().isEmpty())
        return;
    m_threePages = m_dir.filePath(QStringLiteral("bericht.pdf"));
    const QString error = PdfFixtures::writeWithOffice(
        m_threePages, {{QStringLiteral("Erste Seite mit einem Wort-\nende und einem Binde-\nStrich."),
                        QStringLiteral("Zweiter Absatz der ersten Seite.")},
                       {QStringLiteral("Die zweite Seite.")},
                       {QStringLiteral("Die dritte Seite.")}});
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

bool TestDocumentPdfReading::openOn(DocumentWindowFixture &f, frmDocument *&doc, const QString &path)
{
    // The window takes its first web address from this setting, so it has to be written before the
    // window opens and the Web tab is clicked.
    mdlRegistry::WriteRegString(RegistryPaths::setting(QStringLiteral("website")), QUrl::fromLocalFile(path).toString());
    doc = f.open();
    // Connected before the click, or a quick load could finish unseen.
    QSignalSpy completed(doc->WebBrowser1(), &WebBrowser::NavigateComplete2);
    DocumentWindowFixture::clickTab(doc, "Web");
    QElapsedTimer waited;
    waited.start();
    // Polls by hand because the QTRY macros leave with a plain return, which a function returning
    // bool cannot have.
    while (completed.isEmpty() && waited.elapsed() < LoadTimeout)
        QTest::qWait(20);
    return !completed.isEmpty();
}

void TestDocumentPdfReading::startPages_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("page");
    QTest::newRow("no page named") << "file:///tmp/a.pdf" << 0;
    // Pages count from 1 in the address and from 0 in the result. Page 0 gives 0 as well, not -1.
    QTest::newRow("page 3") << "file:///tmp/a.pdf#page=3" << 2;
    QTest::newRow("page 0") << "file:///tmp/a.pdf#page=0" << 0;
    QTest::newRow("another fragment") << "file:///tmp/a.pdf#zoom=50" << 0;
}

void TestDocumentPdfReading::startPages()
{
    QFETCH(QString, address);
    QFETCH(int, page);
    QCOMPARE(WebSpeechSource::pdfStartPage(address), page);
}

void TestDocumentPdfReading::speakReadsTheFilePageByPage()
{
    if (m_threePages.isEmpty())
        QSKIP("LibreOffice is not installed");
    DocumentWindowFixture f;
    frmDocument *doc = nullptr;
    QVERIFY(openOn(f, doc, m_threePages));
    // A known text on the clipboard, checked again at the end, shows whether reading went through
    // a copy.
    clipboard()->setText(QStringLiteral("alt"));
    f.voice.clearCalls();
    QSignalSpy ownCopies(doc, &frmDocument::pageCopiedToClipboard);
    doc->SpeakBtn_Click();
    QCOMPARE(f.host.statusBar.statusText(), QStringLiteral("Sprechen... "));
    // One part a page, the first starting the reading, the others queued
    // behind it.
    QTRY_COMPARE_WITH_TIMEOUT(f.voice.spoken.size(), 3, 20000);
    QCOMPARE(f.voice.spoken.join(QLatin1Char(' ')).simplified(), ThreePagesWords);
    QStringList flags;
    // The text spoken may hold commas itself, so the flags are what follows the last one, with the
    // closing bracket: "11)".
    for (const QString &call : std::as_const(f.voice.calls))
        if (call.startsWith(QLatin1String("Speak(")))
            flags << call.section(QLatin1Char(','), -1);
    QCOMPARE(flags, (QStringList{QStringLiteral("11)"), QStringLiteral("9)"), QStringLiteral("9)")}));
    // The end of a page that another follows is not the reading's end.
    emit f.voice.EndStream(1, 0);
    // Three parts are queued, so the end of stream 1 must leave the state at reading; the end of
    // stream 3 is what clears it.
    QCOMPARE(f.host.readingStates.last(), qMakePair(true, false));
    emit f.voice.EndStream(3, 0);
    QCOMPARE(f.host.readingStates.last(), qMakePair(false, false));
    // The file's own text: nothing was copied.
    QCOMPARE(clipboard()->text(), QStringLiteral("alt"));
    QVERIFY(ownCopies.isEmpty());
}

void TestDocumentPdfReading::aScanSaysItHasNoText()
{
    DocumentWindowFixture f;
    frmDocument *doc = nullptr;
    QVERIFY(openOn(f, doc, m_scan));
    f.voice.clearCalls();
    doc->SpeakBtn_Click();
    QTRY_COMPARE_WITH_TIMEOUT(f.voice.spoken.size(), 1, 20000);
    // The listener hears the reason; an empty text would leave the button without any effect.
    QCOMPARE(f.voice.spoken.first(), PdfText::noTextMessage());
}

void TestDocumentPdfReading::saveWritesTheWholeFilesSpeech()
{
    if (m_threePages.isEmpty())
        QSKIP("LibreOffice is not installed");
    DocumentWindowFixture f;
    frmDocument *doc = nullptr;
    QVERIFY(openOn(f, doc, m_threePages));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bericht.wav"));
    // Stands in for the file dialog: it fills in the name and returns true, as if the user had
    // accepted. No dialog can then block the test.
    doc->waveFiles()->comDlg().setRunner([&](ComDlg &d, ComDlg::Kind) {
        d.FileName = path;
        return true;
    });
    QStringList messages;
    doc->waveFiles()->setMessageBox([&](QMessageBox::Icon, const QString &, const QString &text) { messages << text; });
    f.voice.clearCalls();
    doc->SpeaktofileBtn_Click();
    // The save goes on after the command has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!doc->waveFiles()->isSaving(), 60000);
    // A file gets the whole text in one call, unlike reading aloud, which makes one call a page.
    QCOMPARE(f.voice.spoken.size(), 1);
    QCOMPARE(f.voice.spoken.first().simplified(), ThreePagesWords);
    QCOMPARE(messages, QStringList{QStringLiteral("WAV erfolgreich geschrieben!")});
}

void TestDocumentPdfReading::aNewReadingStopsTheFilesEarlierOne()
{
    if (m_threePages.isEmpty())
        QSKIP("LibreOffice is not installed");
    WebBrowser browser;
    QStringList first, second;
    // Both calls use the same browser, which is what ties them together: the second, starting at
    // index 2 and so at the third page, replaces the first before it has delivered.
    QVERIFY(WebSpeechSource::collectPdf(&browser, m_threePages, 0, {}, [&](const QString &t) { first << t; }));
    QVERIFY(WebSpeechSource::collectPdf(&browser, m_threePages, 2, {}, [&](const QString &t) { second << t; }));
    QTRY_COMPARE_WITH_TIMEOUT(second.size(), 1, 20000);
    QCOMPARE(second.first().simplified(), QStringLiteral("Die dritte Seite."));
    // The earlier reading hands on nothing once the new one is asked for.
    QTest::qWait(200);
    // The wait before this gives a late delivery from the first call time to arrive.
    QVERIFY2(first.isEmpty(), qPrintable(first.join(QLatin1Char('|'))));
}

// Written out because the environment has to be prepared before the QApplication exists, which
// QTEST_MAIN leaves no room for.
int main(int argc, char *argv[])
{
    // Chromium reads its flags when the engine starts. The proxy is an address on this machine, so
    // web requests do not go out, while local files load without it.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:9");
    WebEngineEnvironment::prepare();
    QApplication app(argc, argv);
    TestDocumentPdfReading test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_document_pdf_reading.moc"
