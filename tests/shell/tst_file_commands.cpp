/*
 * Runs the File commands of a main window and checks what is left behind: windows, captions,
 * change marks, messages and file bytes. init() builds a new window before each test or data row;
 * its file dialog is answered from m_dialogAnswers and logged in m_dialogKinds and m_dialogNames,
 * while m_fixture supplies the answer to questions and collects messages. A test queues the
 * dialog's answer first, runs the command, then compares. Background loads are awaited through the
 * documentLoaded signal, with the spy set up before the load starts. The tests share one folder,
 * m_dir, so files outlast the test that wrote them unless it removes them.
 */
#include "TextDocument.h"
#include "CommonDialog.h"
#include "DocumentChangeMarks.h"
#include "FileCommands.h"
#include "MainWindowFixture.h"
#include "PanelStatusBar.h"
#include "RichTextBox.h"
#include "RichTextPrinter.h"
#include "SmallDisk.h"
#include "WebBrowser.h"
#include "WordProcessor.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

// File > New, Open, Save, Save As, Print and the closing steps, through the
// main window as the menus run them; the file dialog and the message boxes
// are answered by the test.
class TestFileCommands : public QObject
{
    Q_OBJECT
private slots:
    // The documentLoaded spies hand the document over in a QVariant; the type is registered so
    // that value<frmDocument *>() can take it out again.
    void initTestCase() { qRegisterMetaType<frmDocument *>(); }
    void init();
    void cleanup();

    // Qt Test pairs a slot with its _data slot by name and runs the slots in the order declared
    // here. A renamed test needs its _data slot renamed with it, or it loses its rows.
    void openByKind_data();
    void openByKind();
    void openWhileTheWebViewShowsGoesToTheBrowser();
    void webPagesOpenInTheWebView_data();
    void webPagesOpenInTheWebView();
    void cancellingTheOpenDialogChangesNothing();
    void wordProcessorDocumentsOpenInANewWindow_data();
    void wordProcessorDocumentsOpenInANewWindow();
    void withoutLibreOfficeTheUserLearnsWhatToInstall();
    void wordProcessorDocumentWithoutTextLeavesEverythingAsItWas_data();
    void wordProcessorDocumentWithoutTextLeavesEverythingAsItWas();
    void unreadableFileIsReportedAndLeavesNoWindow_data();
    void unreadableFileIsReportedAndLeavesNoWindow();
    void withAllSlotsTakenNothingIsLoaded();
    void largeFileLoadsInTheBackground();
    void firstEditAfterOpeningIsMarked();
    void editsStayMarkedAcrossWindowSwitches();

    void saveRules_data();
    void saveRules();
    void saveWritesTheCaptionsFileWhateverTheDialogKept();
    void failedSaveIsReportedAndKeepsMarkAndCaption();
    void saveOnAFullDiskKeepsTheFileAndTheMark();
    void saveOnTheWelcomeTextAsksForAName();
    void encodingChangeIsAskedFirst_data();
    void encodingChangeIsAskedFirst();
    void fullDiskChild_data();
    void fullDiskChild();
    void closingSteps_data();
    void closingSteps();
    void exitAsksEveryQuestionBeforeClosingAnyWindow_data();
    void exitAsksEveryQuestionBeforeClosingAnyWindow();
    void printWithoutWindowOrPrinterSaysSo();

private:
    QString write(const QString &name, const QByteArray &bytes);
    void makeWindow();
    // Fetched from the window at each call, so it stays right after a test has replaced m_window.
    FileCommands &commands() { return *m_window->fileCommands(); }
    // The dialog answers with the names queued here, "" for a cancel.
    void answerDialog(const QStringList &names);
    frmDocument *active() const { return m_window->activeDocument(); }
    int windowCount() const { return m_window->mdiArea()->subWindowList().size(); }
    // The marks are kept by slot number, which the document carries in its Tag.
    bool changed(frmDocument *doc) const { return m_window->changeMarks().DocumentChanged(doc->Tag().toInt()); }

    MainWindowFixture m_fixture;
    // Made in makeWindow() and discarded in cleanup(); a test that deletes it must put a new one
    // in its place.
    frmMain *m_window = nullptr;
    // Lives as long as the test object, not one test: a file left by one row is still there for
    // the next.
    QTemporaryDir m_dir;
    // Taken from the front, one name for each dialog that opens; once the list is empty, further
    // dialogs are cancelled.
    QStringList m_dialogAnswers;
    // Gets one entry for each opened dialog, so its size also tells how often the user was asked
    // for a name.
    QList<CommonDialog::Kind> m_dialogKinds;
    QStringList m_dialogNames; // FileName as each dialog opened
};

// The records are emptied before the window is built, so a message raised during building is still
// there for the test to see. A question that a test does not expect is answered No.
void TestFileCommands::init()
{
    m_fixture.messages.clear();
    m_fixture.questions.clear();
    m_fixture.answer = QMessageBox::No;
    m_dialogAnswers.clear();
    m_dialogKinds.clear();
    m_dialogNames.clear();
    makeWindow();
}

// Also used in the middle of a test to build a second window, which therefore gets the same dialog
// presenter as the one from init().
void TestFileCommands::makeWindow()
{
    m_window = m_fixture.make();
    // The name held by the dialog is noted before the answer is given, so m_dialogNames shows what
    // the user would have been offered. The returned name stands for the user's choice.
    commands().dlgCommonDialog().setPresenter([this](CommonDialog::Kind kind, const CommonDialog &dialog) {
        m_dialogKinds.append(kind);
        m_dialogNames.append(dialog.FileName);
        return m_dialogAnswers.isEmpty() ? QString() : m_dialogAnswers.takeFirst();
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestFileCommands::cleanup()
{
    MainWindowFixture::discard(m_window);
}

// Overwrites a file of the same name. The bytes are surely on disk for the caller, as the QFile is
// closed when this returns.
QString TestFileCommands::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // QVERIFY needs a void function, so a fixture that cannot be written ends the whole run here.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

// Replaces the queue, so names left over from an earlier step are dropped and do not answer a
// later dialog.
void TestFileCommands::answerDialog(const QStringList &names)
{
    m_dialogAnswers = names;
}

void TestFileCommands::openByKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // the box's text afterwards
    // The word in bold shows that the rich text was interpreted: the box must give "Fett gedruckt"
    // without any control words.
    const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Fett {\\b gedruckt}\\par}");
    QTest::newRow(".RTF") << "A.RTF" << rtf << "Fett gedruckt";
    QTest::newRow(".rtf") << "b.rtf" << rtf << "Fett gedruckt";
    // The name has no dot at all and is still read as rich text, so the last letters decide and
    // not a true extension.
    QTest::newRow("xrtf") << "cxrtf" << rtf << "Fett gedruckt";
    QTest::newRow(".csv") << "e.csv" << QByteArray("a;b\r\n1;2") << "a;b\r\n1;2";
    // The bytes FC and DF are ü and ß in Windows-1252 and not valid UTF-8. The literal is split
    // before the "e" because a hex escape would otherwise take that letter in as another digit.
    QTest::newRow("no extension") << "liesmich" << QByteArray("Gr\xFC\xDF" "e") << "Grüße";
}

// Goes through the dialog and not straight to the loader, so the filter, the flags and the name
// the dialog starts with are checked as well.
void TestFileCommands::openByKind()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = write(name, bytes);
    const int before = windowCount();
    answerDialog({path});
    commands().mnuFileOpen_Click();
    QCOMPARE(m_dialogKinds, QList<CommonDialog::Kind>{CommonDialog::Kind::Open});
    QCOMPARE(m_dialogNames, QStringList{QString()});
    QCOMPARE(commands().dlgCommonDialog().Filter, FileCommands::openFilter());
    QCOMPARE(commands().dlgCommonDialog().Flags, 4);
    // The file gets a window of its own, although the empty window from the start is still there.
    QCOMPARE(windowCount(), before + 1);
    frmDocument *doc = active();
    QCOMPARE(doc->windowTitle(), path);
    // Trimmed because the closing \par of the rich text leaves a paragraph end behind the words.
    QCOMPARE(doc->rtfText()->Text().trimmed(), text);
    // 1 is the view in which the text box shows; the web view tests below expect 2.
    QCOMPARE(doc->view_status(), qint16(1));
    QVERIFY(!changed(doc));
    // The text set when opening starts is not replaced once the file is in, so it can be compared
    // after the command has returned.
    QCOMPARE(m_window->sbStatusBar()->statusText(),
             QStringLiteral("Opening ") + path + QStringLiteral("   Please Wait...."));
    QVERIFY(m_fixture.messages.isEmpty());
}

// Two steps that build on each other: the PDF switches the window to the web view, and that view
// then decides where the text file goes. In both, the caption and the number of windows must stay.
void TestFileCommands::openWhileTheWebViewShowsGoesToTheBrowser()
{
    frmDocument *doc = active();
    const QString caption = doc->windowTitle();
    const QString text = doc->rtfText()->Text();
    // A marker text: it must survive both openings, which shows that the browser's way does not
    // write the "Opening" text.
    m_window->sbStatusBar()->setStatusText(QStringLiteral("vorher"));

    // A PDF: the web view of the window that was active, whatever the view.
    const QString pdf = write(QStringLiteral("Handbuch.PDF"), QByteArray("%PDF-1.4\n"));
    answerDialog({pdf});
    commands().mnuFileOpen_Click();
    QCOMPARE(windowCount(), 1);
    QCOMPARE(doc->view_status(), qint16(2));
    QCOMPARE(doc->windowTitle(), caption);
    QCOMPARE(doc->rtfText()->Text(), text);

    // With the web view showing, any file goes to the browser as well.
    const QString txt = write(QStringLiteral("notiz.txt"), QByteArray("Notiz"));
    answerDialog({txt});
    commands().mnuFileOpen_Click();
    QCOMPARE(windowCount(), 1);
    QCOMPARE(doc->windowTitle(), caption);
    QCOMPARE(m_window->sbStatusBar()->statusText(), QStringLiteral("vorher"));
    // The address can be compared only when the web engine was started; otherwise the checks above
    // have to do.
    if (doc->WebBrowser1()->isEngineCreated())
        QTRY_COMPARE_WITH_TIMEOUT(QUrl(doc->WebBrowser1()->LocationURL()), QUrl::fromLocalFile(txt), 20000);
}

// A web page shows as a page, as a PDF does, so that Speak reads its text
// and not its markup.
void TestFileCommands::webPagesOpenInTheWebView_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".html") << "seite.html";
    QTest::newRow(".HTM") << "SEITE.HTM";
}

// The page holds a style rule beside its one paragraph, so any markup or CSS that reached the
// voice would show in the spoken text.
void TestFileCommands::webPagesOpenInTheWebView()
{
    QFETCH(QString, name);
    const QString page = write(name, QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                                "<style>p { color: navy; }</style></head>"
                                                "<body><p>Grüße aus der Seite.</p></body></html>"));
    frmDocument *doc = active();
    const QString caption = doc->windowTitle();
    const QString text = doc->rtfText()->Text();
    answerDialog({page});
    commands().mnuFileOpen_Click();
    QCOMPARE(windowCount(), 1);
    QCOMPARE(doc->view_status(), qint16(2));
    QCOMPARE(doc->windowTitle(), caption);
    QCOMPARE(doc->rtfText()->Text(), text);
    QVERIFY(m_fixture.messages.isEmpty());

    WebBrowser *browser = doc->WebBrowser1();
    QVERIFY(browser->isEngineCreated());
    // The address box takes the page's address only after a while, so this waits for it; speaking
    // earlier could find no text yet.
    QTRY_COMPARE_WITH_TIMEOUT(doc->Combo1()->currentText(), QUrl::fromLocalFile(page).toString(), 60000);
    FakeSpeechVoice *voice = MainWindowFixture::voiceOf(doc);
    QVERIFY(voice);
    // Drops what the voice was told before, so that the count of 1 below stands for this one
    // click.
    voice->clearCalls();
    doc->SpeakBtn_Click();
    // The page's text reaches the voice after the click has returned, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(voice->spoken.size(), 1, 10000);
    QCOMPARE(voice->spoken.first().trimmed(), QStringLiteral("Grüße aus der Seite."));
}

// The size of m_dialogKinds proves that the dialog did open; without it the test would also pass
// if the command did nothing.
void TestFileCommands::cancellingTheOpenDialogChangesNothing()
{
    const QString status = m_window->sbStatusBar()->statusText();
    answerDialog({QString()});
    commands().mnuFileOpen_Click();
    QCOMPARE(m_dialogKinds.size(), 1);
    QCOMPARE(windowCount(), 1);
    QCOMPARE(m_window->sbStatusBar()->statusText(), status);
    QVERIFY(m_fixture.messages.isEmpty());
}

void TestFileCommands::wordProcessorDocumentsOpenInANewWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    // The mixed case of ".Doc" checks that the extension is matched without regard to case. The
    // second column is LibreOffice's own notation, the target extension followed by the name of
    // the export filter.
    QTest::newRow(".Doc") << "Brief.Doc" << "doc:MS Word 97";
    QTest::newRow(".docx") << "Brief.docx" << "docx:MS Word 2007 XML";
}

// The document to open is made by LibreOffice itself from a text file, so no binary fixture is
// needed, but the test has to be skipped where the program is absent.
void TestFileCommands::wordProcessorDocumentsOpenInANewWindow()
{
    if (WordProcessor::program().isEmpty())
        QSKIP("LibreOffice is not installed");
    QFETCH(QString, name);
    QFETCH(QString, filter);
    const QString source = write(QStringLiteral("quelle.txt"), QStringLiteral("Grüße aus Köln\n").toUtf8());
    const QString path = m_dir.filePath(name);
    const auto made = WordProcessor::convert(source, filter, path);
    QVERIFY2(made.ok, qPrintable(made.error));

    // The active window holds unsaved edits: they stay where they are.
    frmDocument *edited = active();
    edited->rtfText()->setText(QStringLiteral("meine Änderungen"));
    QVERIFY(changed(edited));
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("vorher kopiert"));

    // Set up before the command runs, as a signal sent before the spy exists would be lost.
    QSignalSpy loaded(&commands(), &FileCommands::documentLoaded);
    answerDialog({path});
    commands().mnuFileOpen_Click();
    // The new window is there as soon as the command returns, before the conversion has delivered
    // any text.
    QCOMPARE(windowCount(), 2);
    QVERIFY(loaded.wait(120000));
    frmDocument *doc = loaded.first().at(0).value<frmDocument *>();
    // A load without a document gives a null pointer here; the collected messages then tell why.
    QVERIFY2(doc, qPrintable(m_fixture.messages.join(QLatin1Char('\n'))));
    QVERIFY(doc != edited);
    QCOMPARE(doc->windowTitle(), path);
    QCOMPARE(doc->rtfText()->Text().trimmed(), QStringLiteral("Grüße aus Köln"));
    QVERIFY(!changed(doc));
    QCOMPARE(edited->rtfText()->Text(), QStringLiteral("meine Änderungen"));
    QVERIFY(changed(edited));
    // The conversion never goes through the clipboard: what the user had
    // copied is still there (the clipboard reader's blank may follow it).
    QCOMPARE(m_fixture.clipboard.text().trimmed(), QStringLiteral("vorher kopiert"));
}

// With the search path reduced to m_dir, LibreOffice cannot be found, and the file is never looked
// into, so its contents need not be a Word document.
void TestFileCommands::withoutLibreOfficeTheUserLearnsWhatToInstall()
{
    const QString path = write(QStringLiteral("Brief.doc"), QByteArray("kein echtes Word"));
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", m_dir.path().toLocal8Bit());
    QSignalSpy loaded(&commands(), &FileCommands::documentLoaded);
    // True means only that loading has begun. That the program is missing comes out later, through
    // the signal and the message.
    const bool started = m_window->LoadDocumentFile(path);
    const bool finished = loaded.wait(20000);
    // Restored before the first check, because a failed check leaves the function at once and the
    // changed path would then reach the tests that follow.
    qputenv("PATH", searchPath);
    QVERIFY(started);
    QVERIFY(finished);
    // The signal's second argument tells whether the document was loaded.
    QCOMPARE(loaded.first().at(1).toBool(), false);
    QCOMPARE(m_fixture.messages, QStringList{WordProcessor::notInstalledMessage()});
    // The window made for the document goes away a little after the signal, so the count is
    // polled.
    QTRY_COMPARE(windowCount(), 1);
    QCOMPARE(m_window->documents().DocumentCount, qint16(1));
}

// Two ways to end up without text: bytes that are no document, and a proper document that holds
// nothing but blanks. Each has its own reason in the message.
void TestFileCommands::wordProcessorDocumentWithoutTextLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("random bytes") << "kaputt.docx" << "beschädigt";
    QTest::newRow("no text in it") << "leer.odt" << "keinen Text";
}

void TestFileCommands::wordProcessorDocumentWithoutTextLeavesEverythingAsItWas()
{
    if (WordProcessor::program().isEmpty())
        QSKIP("LibreOffice is not installed");
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QString path;
    if (name.endsWith(QLatin1String(".docx"))) {
        QByteArray noise(4000, Qt::Uninitialized);
        // The fixed seed gives the same 4000 bytes in every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        path = write(name, noise);
    } else {
        path = m_dir.filePath(name);
        // Converting a file of blanks yields a well-formed document, which can be recognised as
        // empty only after it has been converted back to text.
        const auto made = WordProcessor::convert(write(QStringLiteral("blanks.txt"), " \n\n"),
                                                 QStringLiteral("odt:writer8"), path);
        QVERIFY2(made.ok, qPrintable(made.error));
    }
    frmDocument *before = active();
    const QString caption = before->windowTitle();
    const QString text = before->rtfText()->Text();

    QSignalSpy loaded(&commands(), &FileCommands::documentLoaded);
    answerDialog({path});
    commands().mnuFileOpen_Click();
    // What is no document at all is said before a window comes for it.
    if (name.endsWith(QLatin1String(".docx")))
        QCOMPARE(windowCount(), 1);
    // Ends at the message or at the signal, whichever comes first, so that a load that wrongly
    // succeeds fails at the next check and not after two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture.messages.isEmpty() || !loaded.isEmpty(), 120000);
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.first().contains(path) && m_fixture.messages.first().contains(reason),
             qPrintable(m_fixture.messages.first()));
    QTRY_COMPARE(windowCount(), 1);
    QCOMPARE(m_window->documents().DocumentCount, qint16(1));
    QCOMPARE(active(), before);
    QCOMPARE(before->windowTitle(), caption);
    QCOMPARE(before->rtfText()->Text(), text);
    // The busy cursor must be gone after a failure too, or the whole program would go on looking
    // busy.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// The row with an empty name stands for the folder m_dir itself, which exists but cannot be read
// as a file.
void TestFileCommands::unreadableFileIsReportedAndLeavesNoWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing text") << "fehlt.txt" << "nicht vorhanden";
    QTest::newRow("missing rich text") << "fehlt.rtf" << "nicht vorhanden";
    QTest::newRow("a folder") << "" << "Ordner";
}

void TestFileCommands::unreadableFileIsReportedAndLeavesNoWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString path = name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    const QString caption = active()->windowTitle();
    // Unlike a failed conversion, these failures are known at once, so the result is already false
    // and no signal has to be awaited.
    QVERIFY(!m_window->LoadDocumentFile(path));
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.first().contains(reason), qPrintable(m_fixture.messages.first()));
    QCOMPARE(windowCount(), 1);
    QCOMPARE(m_window->documents().DocumentCount, qint16(1));
    QCOMPARE(active()->windowTitle(), caption);
    // The slot the empty window had is free again.
    QVERIFY(!m_window->documents().DocumentSlotUsed(2));
}

// The text "bleibt" and the caption would show if the file were loaded into the active window for
// want of a new one.
void TestFileCommands::withAllSlotsTakenNothingIsLoaded()
{
    // Starts at 2 because the main window opens with one document in slot 1. With that one the
    // table is full, at the 30 windows counted below.
    for (int i = 2; i <= DocumentTable::SlotCount; ++i)
        QVERIFY(m_window->mnuFileNew_Click());
    frmDocument *doc = active();
    doc->rtfText()->setText(QStringLiteral("bleibt"));
    const QString caption = doc->windowTitle();
    QVERIFY(!m_window->LoadDocumentFile(write(QStringLiteral("neu.txt"), "neu")));
    QCOMPARE(m_fixture.messages, QStringList{FileCommands::noFurtherWindowMessage()});
    QCOMPARE(doc->rtfText()->Text(), QStringLiteral("bleibt"));
    QCOMPARE(doc->windowTitle(), caption);
    QCOMPARE(windowCount(), 30);
}

void TestFileCommands::largeFileLoadsInTheBackground()
{
    // Whole lines of 25 bytes in UTF-8 are added until the size is past the limit, so the file
    // ends in a line break and is more than 1024 bytes over or exactly that.
    QByteArray bytes;
    while (bytes.size() < FileCommands::LargeFileBytes + 1024)
        bytes.append("Eine Zeile mit Grüßen\r\n");
    const QString path = write(QStringLiteral("gross.txt"), bytes);
    QSignalSpy loaded(&commands(), &FileCommands::documentLoaded);
    QVERIFY(m_window->LoadDocumentFile(path));
    // The window is already in front while its text is still being read. The checks down to the
    // refused save must stay ahead of the wait, as they describe the state during loading.
    frmDocument *doc = active();
    QVERIFY(commands().isLoading(doc));
    QVERIFY(doc->rtfText()->isReadOnly());
    // The bar is found by its object name; after the load the same search must find nothing.
    QVERIFY(m_window->sbStatusBar()->findChild<QProgressBar *>(QStringLiteral("openProgress")));
    // Saving what is not read yet would write half a file.
    QVERIFY(!commands().mnuFileSave_Click());
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().at(0).value<frmDocument *>(), doc);
    QVERIFY(!doc->rtfText()->isReadOnly());
    QCOMPARE(doc->windowTitle(), path);
    // The last line break opens one more, empty paragraph: two lines with their breaks would give
    // three blocks.
    QCOMPARE(doc->rtfText()->document()->blockCount(), bytes.count("\r\n") + 1);
    QVERIFY(!changed(doc));
    QVERIFY(!m_window->sbStatusBar()->findChild<QProgressBar *>(QStringLiteral("openProgress")));
    // Saved unchanged, it is the same file.
    QVERIFY(commands().mnuFileSave_Click());
    // Equal byte for byte, so neither the CR LF line ends nor the encoding may change on the way
    // through the text box.
    QVERIFY(readBytes(path) == bytes);
}

void TestFileCommands::firstEditAfterOpeningIsMarked()
{
    answerDialog({write(QStringLiteral("kurz.txt"), "kurz")});
    commands().mnuFileOpen_Click();
    frmDocument *doc = active();
    QVERIFY(!changed(doc));
    // Puts the caret behind the four letters of "kurz". The typed key then goes the way of a real
    // keystroke, unlike setText().
    doc->rtfText()->setSelStart(4);
    QTest::keyClicks(doc->rtfText(), QStringLiteral("!"));
    QVERIFY(changed(doc));
}

// Looking at another document, or at another program, and coming back does
// not save anything: closing must still ask.
void TestFileCommands::editsStayMarkedAcrossWindowSwitches()
{
    frmDocument *edited = m_window->mnuFileNew_Click();
    QTest::keyClicks(edited->rtfText(), QStringLiteral("Wichtiger Text"));
    QVERIFY(changed(edited));
    // Taken while the edited document is in front, as it is needed to come back to it after the
    // second window has opened.
    QMdiSubWindow *editedWindow = m_window->mdiArea()->activeSubWindow();
    m_window->mnuFileNew_Click();
    QVERIFY(active() != edited);
    m_window->mdiArea()->setActiveSubWindow(editedWindow);
    QCOMPARE(active(), edited);
    QVERIFY(changed(edited));

    // Cancel keeps the window, so the text and the mark can still be looked at after the question.
    m_fixture.answer = QMessageBox::Cancel;
    m_window->mnuFileClose_Click();
    QCOMPARE(m_fixture.questions.size(), 1);
    QCOMPARE(edited->rtfText()->toPlainText(), QStringLiteral("Wichtiger Text"));
    QVERIFY(changed(edited));
}

// A row is the document's file, the command, the dialog's answer and whether rich text is written.
// The last letters of the target decide, but not alike for both commands: Save keeps an opened
// .doc as rich text, while Save As to a .doc writes plain text.
void TestFileCommands::saveRules_data()
{
    QTest::addColumn<QString>("caption");    // "" keeps "Document n"
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("dialogAnswer"); // "-" when no dialog may open
    QTest::addColumn<bool>("richText");
    QTest::newRow("Save, Document n: Save As, .txt") << "" << false << "neu.txt" << false;
    QTest::newRow("Save, Document n: Save As, .rtf") << "" << false << "neu.rtf" << true;
    QTest::newRow("Save, Document n: Save As cancelled") << "" << false << "" << false;
    QTest::newRow("Save, .txt") << "alt.txt" << false << "-" << false;
    QTest::newRow("Save, .rtf") << "alt.rtf" << false << "-" << true;
    QTest::newRow("Save, .doc: rich text") << "alt.doc" << false << "-" << true;
    // Formats that can be opened but not written lead to the dialog, so the original is not
    // replaced by plain text under its old name.
    QTest::newRow("Save, .docx: Save As, not plain text over it") << "alt.docx" << false << "neu.txt" << false;
    QTest::newRow("Save, .epub: Save As, not plain text over it") << "alt.epub" << false << "neu.txt" << false;
    QTest::newRow("Save As .doc: plain text") << "alt.txt" << true << "neu.doc" << false;
    QTest::newRow("Save As .RTF") << "alt.txt" << true << "neu.RTF" << true;
    QTest::newRow("Save As .ini") << "alt.rtf" << true << "neu.ini" << false;
    QTest::newRow("Save As without extension") << "alt.rtf" << true << "neu" << false;
}

// Takes a document, gives it a caption and a text, runs Save or Save As and then reads the written
// file back.
void TestFileCommands::saveRules()
{
    QFETCH(QString, caption);
    QFETCH(bool, saveAs);
    QFETCH(QString, dialogAnswer);
    QFETCH(bool, richText);
    frmDocument *doc = m_window->mnuFileNew_Click();
    const QString untitled = doc->windowTitle();
    if (!caption.isEmpty()) {
        caption = m_dir.filePath(caption);
        // The path is set on the document without a file being made. No window switch takes place,
        // so documentActivated() is called by hand to bring the commands up to date with it.
        doc->textDocument().setPath(caption);
        commands().documentActivated(doc);
    }
    doc->rtfText()->setText(QStringLiteral("Zeile eins\nZeile zwei"));
    QVERIFY(changed(doc));
    // With "alt.rtf" and "-" the target is alt.rtf in m_dir; with "neu.txt" it is neu.txt,
    // whatever the caption was; a cancelled dialog leaves it empty.
    const QString target = dialogAnswer == QLatin1String("-") ? caption
                           : dialogAnswer.isEmpty()            ? QString()
                                                               : m_dir.filePath(dialogAnswer);
    // For "-" nothing is queued. A dialog that opens all the same is cancelled, and the count
    // below reports it.
    if (dialogAnswer != QLatin1String("-"))
        answerDialog({target});

    const bool written = saveAs ? commands().mnuFileSaveAs_Click() : commands().mnuFileSave_Click();
    QCOMPARE(m_dialogKinds.size(), dialogAnswer == QLatin1String("-") ? 0 : 1);
    if (!m_dialogKinds.isEmpty()) {
        QCOMPARE(m_dialogKinds.first(), CommonDialog::Kind::Save);
        QCOMPARE(commands().dlgCommonDialog().Filter, FileCommands::saveFilter());
        QCOMPARE(commands().dlgCommonDialog().Flags, 6);
        // The dialog starts with the name it holds: the document's file.
        QCOMPARE(m_dialogNames.first(), caption);
    }
    // The cancelled row: the caption, the mark and the folder must be as before.
    if (target.isEmpty()) {
        QVERIFY(!written);
        QCOMPARE(doc->windowTitle(), untitled);
        QVERIFY(changed(doc));
        // Counts all files in the shared folder, so it relies on the rows before this one having
        // emptied it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 0);
        return;
    }
    QVERIFY2(written, qPrintable(m_fixture.messages.join(QLatin1Char('\n'))));
    const QByteArray bytes = readBytes(target);
    // The kind is judged by the first bytes written and not by the name of the file.
    QCOMPARE(bytes.startsWith("{\\rtf"), richText);
    if (!richText)
        QCOMPARE(bytes, QByteArray("Zeile eins\nZeile zwei"));
    QCOMPARE(doc->windowTitle(), target);
    QVERIFY(!changed(doc));
    // Removes every file and not just the target, including what earlier tests left in m_dir; the
    // cancelled row needs the folder empty.
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

// The two files start with different bytes, so a save that went to the name in the dialog would
// show in both comparisons.
void TestFileCommands::saveWritesTheCaptionsFileWhateverTheDialogKept()
{
    const QString own = write(QStringLiteral("eigen.txt"), "alt");
    const QString other = write(QStringLiteral("anders.txt"), "anders");
    answerDialog({own});
    commands().mnuFileOpen_Click();
    frmDocument *doc = active();
    // Another use of the dialog left another name in it.
    commands().dlgCommonDialog().FileName = other;
    doc->rtfText()->setText(QStringLiteral("neu"));
    QVERIFY(commands().mnuFileSave_Click());
    QCOMPARE(readBytes(own), QByteArray("neu"));
    QCOMPARE(readBytes(other), QByteArray("anders"));
    QVERIFY(!changed(doc));
}

void TestFileCommands::failedSaveIsReportedAndKeepsMarkAndCaption()
{
    // A folder no one may write in; root may write everywhere but /proc.
    QString folder = QStringLiteral("/proc");
    // Root is not held back by permission bits, so for root the target stays in /proc, where no
    // ordinary file can be created.
    if (geteuid() != 0) {
        folder = m_dir.filePath(QStringLiteral("geschuetzt"));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QString target = folder + QStringLiteral("/vorlesa-test.txt");
    frmDocument *doc = active();
    const QString caption = doc->windowTitle();
    doc->rtfText()->setText(QStringLiteral("nicht verlieren"));
    answerDialog({target});
    QVERIFY(!commands().mnuFileSaveAs_Click());
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.first().contains(target), qPrintable(m_fixture.messages.first()));
    // A failed Save As must not rename the document: its caption still names what it was before.
    QCOMPARE(doc->windowTitle(), caption);
    QVERIFY(changed(doc));
    QVERIFY(!QFile::exists(target));

    // Closing: Yes, the save fails, the window stays with its text.
    m_fixture.answer = QMessageBox::Yes;
    // With a writable kind of file as its path, the document is saved without a dialog, so the Yes
    // leads straight to the failing write.
    doc->textDocument().setPath(target);
    m_window->mnuFileClose_Click();
    QCOMPARE(windowCount(), 1);
    QCOMPARE(doc->rtfText()->Text(), QStringLiteral("nicht verlieren"));
    if (geteuid() != 0)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The disk has to be small and full, so the work is done in a child run of this program that
// executes fullDiskChild. The name is passed as a string here and must change together with the
// slot.
void TestFileCommands::saveOnAFullDiskKeepsTheFileAndTheMark()
{
    QString skip;
    const ChildRun child = SmallDisk::run("fullDiskChild", &skip);
    // A reason in this string means that the child could not be run here, which is a skip and not
    // a failure.
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    QVERIFY(SmallDisk::passed(child, "fullDiskChild"));
}

void TestFileCommands::fullDiskChild_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saveAsName"); // "" for Save
    // Each kind of file is saved in three ways: over itself, over another existing file and under
    // a new name. None of them may leave a damaged or partial file.
    QTest::newRow("RTF, Save") << "brief.rtf" << "";
    QTest::newRow("RTF, Save As over another file") << "brief.rtf" << "anderer.rtf";
    QTest::newRow("RTF, Save As a new name") << "brief.rtf" << "neu.rtf";
    QTest::newRow("text, Save") << "brief.txt" << "";
    QTest::newRow("text, Save As over another file") << "brief.txt" << "anderer.txt";
    QTest::newRow("text, Save As a new name") << "brief.txt" << "neu.txt";
}

// The user's report: a file of 2,830 bytes on a nearly full disk, one
// letter typed, Ctrl+S, and the file was empty, without a word.
void TestFileCommands::fullDiskChild()
{
    // The slot is also found by an ordinary run of all tests, where there is no small disk; it
    // then steps aside.
    if (!ChildRun::isChild())
        QSKIP("run by saveOnAFullDiskKeepsTheFileAndTheMark");
    QFETCH(QString, name);
    QFETCH(QString, saveAsName);
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, while the folder it uses still exists.
    const SmallDisk disk(dir.path(), 64);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipMessage()));
    const bool rtf = name.endsWith(QLatin1String(".rtf"));
    QByteArray old = rtf ? "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " : "";
    // The text file comes to 140 lines of 20 bytes, 2800 in all. The rich text has a head of 37
    // bytes and 116 lines of 24, which with the closing brace makes 2822.
    while (old.size() < 2800)
        old.append(rtf ? "Ein Satz von vielen\\par\n" : "Ein Satz von vielen\n");
    if (rtf)
        old.append("}");
    const QString path = dir.filePath(name);
    // Takes the extension from the name: "brief.rtf" gives "anderer.rtf", the very file that the
    // rows "over another file" save to.
    const QString other = dir.filePath(QStringLiteral("anderer") + name.mid(name.indexOf(QLatin1Char('.'))));
    // Both files are written in every row, also where only one is saved to, so the other can be
    // checked for being left alone.
    for (const QString &file : {path, other}) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(old) == old.size());
    }
    QVERIFY(m_window->LoadDocumentFile(path));
    frmDocument *doc = active();
    doc->rtfText()->setSelStart(0);
    QTest::keyClicks(doc->rtfText(), QStringLiteral("X"));
    QVERIFY(changed(doc));
    // Filled after the file has been loaded and edited, so that the save is the first step to meet
    // the full disk.
    QVERIFY(disk.fill());

    const QString target = saveAsName.isEmpty() ? path : dir.filePath(saveAsName);
    answerDialog({target});
    QVERIFY(!(saveAsName.isEmpty() ? commands().mnuFileSave_Click() : commands().mnuFileSaveAs_Click()));
    // Exactly one message, which has to name the file and the lack of space; a save that fails
    // silently is the case this test is for.
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.first().contains(target)
                 && m_fixture.messages.first().contains(QStringLiteral("nicht genug Platz")),
             qPrintable(m_fixture.messages.first()));
    // Compared with the full old content: a file cut short or emptied before the write failed
    // would differ.
    QVERIFY(readBytes(path) == old);
    QVERIFY(readBytes(other) == old);
    // A new name must not stay behind as an empty or partial file. In the other rows these two
    // checks hold anyway.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("neu.rtf"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("neu.txt"))));
    QCOMPARE(doc->windowTitle(), path);
    QVERIFY(changed(doc));
    // Closing still asks.
    m_fixture.answer = QMessageBox::Cancel;
    m_window->mnuFileClose_Click();
    QCOMPARE(m_fixture.questions.size(), 1);
    QVERIFY(changed(doc));
}

// The welcome text comes from the program's own folder: Save asks for a
// name as for a new document, and the program's file stays as it is.
void TestFileCommands::saveOnTheWelcomeTextAsksForAName()
{
    // The window from init() was built with the usual program folder, so it is replaced by one
    // that finds its welcome text in appDir.
    delete m_window;
    QTemporaryDir appDir;
    const QString welcome = appDir.filePath(QStringLiteral("first.txt"));
    {
        // The inner block closes the file, so its ten bytes are written out before the window
        // reads it.
        QFile file(welcome);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Willkommen") == 10);
    }
    // Remembered so that the changed folder holds just while the new window is being made.
    const QByteArray ownAppDir = qgetenv("VORLESA_APP_DIR");
    qputenv("VORLESA_APP_DIR", QFile::encodeName(appDir.path()));
    makeWindow();
    qputenv("VORLESA_APP_DIR", ownAppDir);
    frmDocument *doc = active();
    QCOMPARE(doc->windowTitle(), welcome);
    // Behind the ten letters of "Willkommen", so the typed words follow them.
    doc->rtfText()->setSelStart(10);
    QTest::keyClicks(doc->rtfText(), QStringLiteral(" und mehr"));

    // Cancelled: nothing is written anywhere.
    QVERIFY(!commands().mnuFileSave_Click());
    // Nothing was queued, so this one dialog was cancelled; that it opened at all shows that the
    // caption's file was not taken as the target.
    QCOMPARE(m_dialogKinds, QList<CommonDialog::Kind>{CommonDialog::Kind::Save});
    QVERIFY(m_dialogNames.first() != welcome);
    QCOMPARE(readBytes(welcome), QByteArray("Willkommen"));
    QVERIFY(changed(doc));

    const QString mine = m_dir.filePath(QStringLiteral("meins.txt"));
    answerDialog({mine});
    QVERIFY(commands().mnuFileSave_Click());
    QCOMPARE(readBytes(mine), QByteArray("Willkommen und mehr"));
    QCOMPARE(readBytes(welcome), QByteArray("Willkommen"));
    QCOMPARE(doc->windowTitle(), mine);
    // From now on it is the user's file, saved without a question.
    QTest::keyClicks(doc->rtfText(), QStringLiteral("!"));
    QVERIFY(commands().mnuFileSave_Click());
    // One cancelled and one answered dialog; the last save must not add a third.
    QCOMPARE(m_dialogKinds.size(), 2);
    QCOMPARE(readBytes(mine), QByteArray("Willkommen und mehr!"));
    QFile::remove(mine);
}

void TestFileCommands::encodingChangeIsAskedFirst_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("saveAsName");   // "" for Save
    QTest::addColumn<int>("answer");           // to the encoding question
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("fileAfter"); // of the file written to
    // "Grüße" and a line break in Windows-1252, seven bytes before the change: 47 72 FC DF 65 0D
    // 0A.
    const QByteArray old("Gr\xFC\xDF" "e\r\n");
    // In UTF-8 the ü becomes C3 BC and the ß C3 9F; the arrow takes three bytes and the Omega two.
    // The CR LF stays as it was.
    QTest::newRow("Save, Yes: UTF-8") << " \u2192 Ω" << "" << int(QMessageBox::Yes) << true
                                      << QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92 \xCE\xA9\r\n");
    QTest::newRow("Save, Cancel: nothing written") << " Ω" << "" << int(QMessageBox::Cancel) << true << old;
    // The euro sign has the code 80 in Windows-1252, so the encoding is kept. The answer is Cancel
    // so that a needless question would stop the save and fail the row.
    QTest::newRow("Save, text that fits: no question") << " \u20AC" << "" << int(QMessageBox::Cancel) << false
                                                       << QByteArray("Gr\xFC\xDF" "e \x80\r\n");
    QTest::newRow("Save As text, Yes: UTF-8") << " Ω" << "neu.txt" << int(QMessageBox::Yes) << true
                                              << QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xCE\xA9\r\n");
    QTest::newRow("Save As text, Cancel: no file") << " Ω" << "neu.txt" << int(QMessageBox::Cancel) << true
                                                   << QByteArray("<none>");
}

// A Windows-1252 file that now holds a character Windows-1252 lacks: the
// user is asked before it becomes UTF-8.
void TestFileCommands::encodingChangeIsAskedFirst()
{
    QFETCH(QString, added);
    QFETCH(QString, saveAsName);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QByteArray, fileAfter);
    const QByteArray old("Gr\xFC\xDF" "e\r\n");
    const QString path = write(QStringLiteral("alt.txt"), old);
    QVERIFY(m_window->LoadDocumentFile(path));
    frmDocument *doc = active();
    QTextCursor cursor(doc->rtfText()->document());
    // Position 5 lies behind the last letter of "Grüße" and before the line break, so the expected
    // bytes have the addition in the middle of the file.
    cursor.setPosition(5);
    cursor.insertText(added);
    QVERIFY(changed(doc));
    m_fixture.answer = QMessageBox::StandardButton(answer);
    const QString target = saveAsName.isEmpty() ? path : m_dir.filePath(saveAsName);
    // Queued for Save too, where no dialog takes it.
    answerDialog({target});

    const bool written = saveAsName.isEmpty() ? commands().mnuFileSave_Click() : commands().mnuFileSaveAs_Click();
    const QString question = QStringLiteral("Die Datei ist in Windows-1252 gespeichert, das einige Zeichen des "
                                            "Textes nicht darstellen kann. Als UTF-8 speichern?");
    QCOMPARE(m_fixture.questions, asked ? QStringList{question} : QStringList());
    // Written when nothing was asked or when the answer was Yes; the mark and the caption below
    // must follow the same result.
    QCOMPARE(written, !asked || answer == QMessageBox::Yes);
    QCOMPARE(readBytes(target), fileAfter);
    QCOMPARE(changed(doc), !written);
    QCOMPARE(doc->windowTitle(), written ? target : path);
    if (!saveAsName.isEmpty())
        QCOMPARE(readBytes(path), old);
    QFile::remove(path);
    // Needed between the rows: the last one expects neu.txt to be missing, while the one before it
    // has written that file.
    QFile::remove(target);
}

void TestFileCommands::closingSteps_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("dialogAnswer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("fileAfter"); // "" for no file
    // The answer is Cancel although no question is expected: if one came, the window would stay
    // open and the row would fail.
    QTest::newRow("unchanged: no question") << false << true << int(QMessageBox::Cancel) << "" << true << QByteArray("alt");
    QTest::newRow("Cancel") << true << true << int(QMessageBox::Cancel) << "" << false << QByteArray("alt");
    QTest::newRow("No") << true << true << int(QMessageBox::No) << "" << true << QByteArray("alt");
    QTest::newRow("Yes, with a file") << true << true << int(QMessageBox::Yes) << "" << true << QByteArray("neu");
    QTest::newRow("Yes, no file, saved as") << true << false << int(QMessageBox::Yes) << "gesichert.txt" << true
                                            << QByteArray("neu");
    // Yes alone does not close the window. Without a name nothing is saved, so the text has to
    // stay.
    QTest::newRow("Yes, no file, dialog cancelled: stays") << true << false << int(QMessageBox::Yes) << "" << false
                                                           << QByteArray();
}

// The document under test is a second window beside the one from the start, which is why the count
// afterwards is 1 or 2 and not 0 or 1.
void TestFileCommands::closingSteps()
{
    QFETCH(bool, edited);
    QFETCH(bool, hasFile);
    QFETCH(int, answer);
    QFETCH(QString, dialogAnswer);
    QFETCH(bool, closes);
    QFETCH(QByteArray, fileAfter);
    QString path;
    frmDocument *doc = nullptr;
    if (hasFile) {
        path = write(QStringLiteral("datei.txt"), "alt");
        QVERIFY(m_window->LoadDocumentFile(path));
        doc = active();
    } else {
        doc = m_window->mnuFileNew_Click();
        if (!dialogAnswer.isEmpty())
            path = m_dir.filePath(dialogAnswer);
    }
    // Read before closing, as the document may be gone when its slot is checked.
    const int slot = doc->Tag().toInt();
    if (edited)
        doc->rtfText()->setText(QStringLiteral("neu"));
    m_fixture.answer = QMessageBox::StandardButton(answer);
    // Without a file and without an answer in the row, path is empty and the dialog counts as
    // cancelled.
    answerDialog({path});
    // Turns null when the document is destroyed, which makes the closing visible without touching
    // a deleted object.
    QPointer<frmDocument> watched = doc;
    m_window->mnuFileClose_Click();

    QCOMPARE(m_fixture.questions.size(), edited ? 1 : 0);
    if (edited)
        QCOMPARE(m_fixture.questions.first(), QStringLiteral("This document has been changed. Do you wish to save?"));
    // The window may be deleted later from the event loop, so closing is awaited, while a window
    // that stays can be checked at once.
    if (closes)
        QTRY_VERIFY(!watched);
    else
        QVERIFY(watched);
    QCOMPARE(m_window->documents().DocumentSlotUsed(slot), !closes);
    QCOMPARE(m_window->documents().DocumentCount, qint16(closes ? 1 : 2));
    if (!closes) {
        QCOMPARE(doc->rtfText()->Text(), QStringLiteral("neu"));
        QVERIFY(changed(doc));
        // Its slot is not handed to the next window.
        frmDocument *next = m_window->mnuFileNew_Click();
        QVERIFY(next->Tag().toInt() != slot);
    }
    // An empty path means that no file was named in the row, so there is nothing to read.
    if (!path.isEmpty())
        QCOMPARE(readBytes(path), fileAfter.isEmpty() ? QByteArray("<none>") : fileAfter);
    QFile::remove(path);
}

void TestFileCommands::exitAsksEveryQuestionBeforeClosingAnyWindow_data()
{
    QTest::addColumn<QList<int>>("answers"); // for the changed windows, in slot order
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closes");
    QTest::newRow("No, then Cancel") << QList<int>{QMessageBox::No, QMessageBox::Cancel} << 2 << false;
    QTest::newRow("Cancel at the first") << QList<int>{QMessageBox::Cancel} << 1 << false;
    // The Yes leads to a dialog for which nothing is queued. Its cancel ends the exit, so the
    // second changed window is not asked about.
    QTest::newRow("Yes, Save As cancelled") << QList<int>{QMessageBox::Yes} << 1 << false;
    QTest::newRow("No to both") << QList<int>{QMessageBox::No, QMessageBox::No} << 2 << true;
}

// A cancel at any question keeps every window as it was, also those whose
// questions came before; each window is asked once.
void TestFileCommands::exitAsksEveryQuestionBeforeClosingAnyWindow()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(bool, closes);
    // Three windows without a file: a Yes asks for a name.
    m_window->mnuFileClose_Click();
    // Guarded pointers, as the last row destroys these documents while the list still refers to
    // them.
    QList<QPointer<frmDocument>> docs;
    for (int i = 0; i < 3; ++i)
        docs.append(m_window->mnuFileNew_Click());
    // The first and the third document are changed and the middle one is not, so at most two
    // questions may come and none for the middle one.
    docs.first()->rtfText()->setText(QStringLiteral("erstes"));
    docs.last()->rtfText()->setText(QStringLiteral("drittes"));
    // The middle window is put in front. The questions bring others forward, so it shows whether
    // the old order is restored after a cancel.
    m_window->mdiArea()->setActiveSubWindow(m_window->mdiArea()->subWindowList().at(1));
    QList<frmDocument *> asked;
    // Takes the place of the fixture's presenter, so it has to record the question itself. It also
    // notes which document is in front and answers from the row's list; a question beyond that
    // list is cancelled.
    commands().setQuestionPresenter([&](const QString &text) {
        m_fixture.questions.append(text);
        asked.append(active());
        return answers.isEmpty() ? QMessageBox::Cancel : QMessageBox::StandardButton(answers.takeFirst());
    });

    // Runs the menu's own action, found by its object name, so the connection from the menu to the
    // exit is tested too.
    m_window->findChild<QAction *>(QStringLiteral("mnuFileExit"))->trigger();

    QCOMPARE(m_fixture.questions.size(), questions);
    // The window asked about is the one in front while its question is shown.
    QCOMPARE(asked.first(), docs[0].data());
    if (questions > 1)
        QCOMPARE(asked.at(1), docs[2].data());
    // Windows are deleted only after all answers allowed it; the deletion may come later, so it is
    // awaited.
    if (closes) {
        QVERIFY(!m_window->isVisible());
        QTRY_VERIFY(!docs[0] && !docs[1] && !docs[2]);
        QCOMPARE(m_window->documents().DocumentCount, qint16(0));
        return;
    }
    QVERIFY(m_window->isVisible());
    QCOMPARE(windowCount(), 3);
    QCOMPARE(m_window->documents().DocumentCount, qint16(3));
    // Slots count from 1 and the list from 0: slot 3 must still hold docs[2].
    for (int slot = 1; slot <= 3; ++slot)
        QCOMPARE(m_window->document(slot), docs[slot - 1].data());
    QCOMPARE(docs[0]->rtfText()->Text(), QStringLiteral("erstes"));
    QVERIFY(changed(docs[0]) && changed(docs[2]));
    // The window in front before the exit is in front again.
    QCOMPARE(active(), docs[1].data());
}

void TestFileCommands::printWithoutWindowOrPrinterSaysSo()
{
    // No print server: the harness runs none, and this one is absent.
    qputenv("CUPS_SERVER", QFile::encodeName(m_dir.filePath(QStringLiteral("kein-cups.sock"))));
    // A document is open here, so the missing printer is what stops the command and what the
    // message has to name.
    commands().mnuFilePrint_Click();
    QCOMPARE(m_fixture.messages, QStringList{RichTextPrinter::noPrinterMessage()});

    m_window->mnuFileClose_Click();
    QCOMPARE(m_window->documents().DocumentCount, qint16(0));
    // Emptied so that the comparison below sees the second message alone.
    m_fixture.messages.clear();
    commands().mnuFilePrint_Click();
    QCOMPARE(m_fixture.messages, QStringList{QStringLiteral("No open documents !")});
    // Printing without a document must not create one either.
    QCOMPARE(m_window->documents().DocumentCount, qint16(0));
}

// Creates the application object and runs the slots. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFileCommands)
#include "tst_file_commands.moc"
