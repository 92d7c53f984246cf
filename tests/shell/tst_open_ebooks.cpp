/*
 * Runs the File > Open command on EPUB books written on the fly and compares what arrives in the
 * window with what the reader produces directly. A scripted presenter replaces the file dialog: a
 * test queues a path in m_answers, triggers the menu handler and then inspects the active
 * document. Long books open with only part of their character formats set, and
 * PendingCharFormats::of() returns an object as long as some are missing. Most long-book tests
 * therefore first check that formats are pending, then act, then wait and compare the flat list
 * from formatsOf() with a reference list.
 */
#include "TextDocument.h"
#include "CharOffset.h"
#include "CommonDialog.h"
#include "DocumentChangeMarks.h"
#include "EpubBook.h"
#include "EpubWriter.h"
#include "FileCommands.h"
#include "FormatCommands.h"
#include "MainWindowFixture.h"
#include "PendingCharFormats.h"
#include "RichTextBox.h"
#include "RtfReader.h"
#include "clsUndo.h"

#include <QAbstractTextDocumentLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {
// Together these three give 4 * 80 * 8 = 2560 sentences per default book, each with one bold and
// one italic word. The expected counts below are built from the same constants, so a size can
// change here alone, as long as the book stays too long to be formatted at once.
constexpr int LongChapters = 4;
constexpr int SentencesPerParagraph = 8;
constexpr int ParagraphsPerChapter = 80;
}

// Datei > Öffnen on e-books, through the main window as the menu runs it.
class TestOpenEbooks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theBookOpensInANewWindowAsText();
    void aBadBookIsSaidAndLeavesNoWindow_data();
    void aBadBookIsSaidAndLeavesNoWindow();
    // A long book's formats past its beginning follow its first paint.
    void aLongBookGetsEveryFormatOnceShown();
    void settingTheFormatsIsNoEdit();
    void theViewKeepsItsPlaceWhileTheFormatsComeIn();
    void whatTheUserDoesFirstFindsTheFormatsSet_data();
    void whatTheUserDoesFirstFindsTheFormatsSet();
    void aWindowClosedOrABookReplacedTakesItsFormatsAlong();

private:
    // A book of several chapters, far longer than what is formatted at once.
    QString writeLongBook(const QString &name, int chapters = LongChapters);
    // Returns null unless the active document afterwards is the one loaded from path, so callers
    // check the result before using it.
    frmDocument *open(const QString &path);
    // The formats the whole book has, each one as the reader makes it.
    static QStringList referenceFormats(const QString &path);
    // Spins the event loop, because the remaining formats are set from there and not inside the
    // open command.
    static void waitForFormats(frmDocument *doc);
    FileCommands &commands() { return *m_window->fileCommands(); }
    int windowCount() const { return m_window->mdiArea()->subWindowList().size(); }

    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
    // One directory serves all tests of the run, so each test picks its own file names; the data
    // rows of one test overwrite the same file.
    QTemporaryDir m_dir;
    // Paths the scripted file dialog hands out, first in, first out. A test assigns the list right
    // before it triggers a command that asks for a file.
    QStringList m_answers;
};

void TestOpenEbooks::init()
{
    // The fixture outlives the single test, so messages of the previous one would otherwise be
    // counted in the next.
    m_fixture.messages.clear();
    m_window = m_fixture.make();
    // Takes the place of the file dialog so that no modal window blocks the run. Once the queued
    // answers are used up it returns an empty string instead of a path.
    commands().dlgCommonDialog().setPresenter(
        [this](CommonDialog::Kind, const CommonDialog &) { return m_answers.isEmpty() ? QString() : m_answers.takeFirst(); });
    m_window->show();
    // The later formats follow the first paint, so a window that never gets exposed would leave
    // the waiting tests to run into their timeout.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestOpenEbooks::cleanup()
{
    MainWindowFixture::discard(m_window);
}

// Opens a tiny two-chapter book and checks reading order, line ends, window title and that the
// fresh document does not count as changed.
void TestOpenEbooks::theBookOpensInANewWindowAsText()
{
    QVERIFY(FileCommands::openFilter().contains(QLatin1String("*.epub")));
    // The package lists chapter a before b but its reading order names b before a. The text must
    // follow the reading order, which is why "Anfang" from b.xhtml is expected first and "Und so
    // endet es." from a.xhtml last.
    const QString path = m_dir.filePath(QStringLiteral("Roman.epub"));
    QVERIFY(EpubWriter::write(
        path, {{QStringLiteral("mimetype"), "application/epub+zip"},
               {QStringLiteral("META-INF/container.xml"), EpubWriter::container()},
               {QStringLiteral("OEBPS/content.opf"),
                EpubWriter::package({{QStringLiteral("a"), QStringLiteral("a.xhtml")}, {QStringLiteral("b"), QStringLiteral("b.xhtml")}},
                                    {QStringLiteral("b"), QStringLiteral("a")})},
               {QStringLiteral("OEBPS/a.xhtml"), EpubWriter::chapter(QStringLiteral("<p>Und so endet es.</p>"))},
               {QStringLiteral("OEBPS/b.xhtml"), EpubWriter::chapter(QStringLiteral("<h1>Anfang</h1><p>Es war einmal.</p>"))}}));
    const int before = windowCount();
    m_answers = {path};
    commands().mnuFileOpen_Click();
    QVERIFY2(m_fixture.messages.isEmpty(), qPrintable(m_fixture.messages.join(QLatin1Char('\n'))));
    QCOMPARE(windowCount(), before + 1);
    frmDocument *doc = m_window->activeDocument();
    QCOMPARE(doc->windowTitle(), path);
    QCOMPARE(doc->view_status(), qint16(1));
    // Text() separates paragraphs with CR LF, and the chapter break shows up as one empty line.
    // Trimming keeps the comparison independent of white space at either end.
    QCOMPARE(doc->rtfText()->Text().trimmed(), QStringLiteral("Anfang\r\nEs war einmal.\r\n\r\nUnd so endet es."));
    QVERIFY(!m_window->changeMarks().DocumentChanged(doc->Tag().toInt()));
}

void TestOpenEbooks::aBadBookIsSaidAndLeavesNoWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a zip") << QByteArray("nur Text") << QStringLiteral("kein ZIP-Archiv");
}

// Writes the row's bytes under an .epub name and opens them: the window count must stay as it was
// and exactly one message must name the cause.
void TestOpenEbooks::aBadBookIsSaidAndLeavesNoWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("kaputt.epub"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before the command reads the file.
    file.close();
    const int before = windowCount();
    m_answers = {path};
    commands().mnuFileOpen_Click();
    QCOMPARE(windowCount(), before);
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.first().contains(message), qPrintable(m_fixture.messages.first()));
}

namespace {


// Without its tags the sentence has 50 characters, trailing space included; the chapter
// calculation in theViewKeepsItsPlaceWhileTheFormatsComeIn() relies on that number.
const QString Sentence = QStringLiteral("Hier steht ein <b>fettes</b> Wort und ein <i>schräges</i> dazu. ");

// Each block's heading level and each run's text with the look it has.
QStringList formatsOf(const QTextDocument &document)
{
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        out << QStringLiteral("block %1").arg(block.blockFormat().headingLevel());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out << QStringLiteral("%1|w%2|i%3|s%4|o%5")
                       .arg(it.fragment().text())
                       .arg(f.fontWeight())
                       .arg(f.fontItalic())
                       .arg(f.property(QTextFormat::FontSizeAdjustment).toInt())
                       .arg(f.intProperty(CharOffset::Property));
        }
    }
    return out;
}

// Counts only runs whose whole text equals the given one, so a bold word merged with its
// neighbours into a longer run does not count.
int boldRuns(const QTextDocument &document, const QString &text)
{
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold && it.fragment().text() == text)
                ++count;
    return count;
}

// The document position of the n-th "fettes" from the end.
int boldWordFromEnd(const QTextDocument &document, int n)
{
    QTextCursor found(const_cast<QTextDocument *>(&document));
    found.movePosition(QTextCursor::End);
    for (int i = 0; i < n; ++i)
        found = document.find(QStringLiteral("fettes"), found, QTextDocument::FindBackward);
    return found.selectionStart();
}

} // namespace

// Builds chapters k1, k2 and so on, each a first-level heading followed by ParagraphsPerChapter
// equal paragraphs, and returns the path of the finished book. A write error ends the whole
// program, since no test could go on without the file.
QString TestOpenEbooks::writeLongBook(const QString &name, int chapters)
{
    EpubWriter::Entries entries{{QStringLiteral("mimetype"), "application/epub+zip"},
                                {QStringLiteral("META-INF/container.xml"), EpubWriter::container()}};
    QList<QPair<QString, QString>> items;
    QStringList spine;
    for (int c = 1; c <= chapters; ++c) {
        QString body = QStringLiteral("<h1>Kapitel %1</h1>").arg(c);
        for (int p = 0; p < ParagraphsPerChapter; ++p)
            body += QStringLiteral("<p>") + Sentence.repeated(SentencesPerParagraph) + QStringLiteral("</p>");
        const QString id = QStringLiteral("k%1").arg(c);
        items.append({id, id + QStringLiteral(".xhtml")});
        spine.append(id);
        entries.append({QStringLiteral("OEBPS/") + id + QStringLiteral(".xhtml"), EpubWriter::chapter(body)});
    }
    // The package can only be built once all chapters are known, yet it belongs behind the
    // mimetype and container entries and ahead of the chapters, hence the insertion at index 2.
    entries.insert(2, {QStringLiteral("OEBPS/content.opf"), EpubWriter::package(items, spine)});
    const QString path = m_dir.filePath(name);
    if (!EpubWriter::write(path, entries))
        qFatal("cannot write the e-book");
    return path;
}

frmDocument *TestOpenEbooks::open(const QString &path)
{
    m_answers = {path};
    commands().mnuFileOpen_Click();
    frmDocument *doc = m_window->activeDocument();
    return doc && doc->textDocument().path() == path ? doc : nullptr;
}

// Reads the book without any window and sets all pending formats in one go, which gives the state
// the window has to reach step by step. A book that cannot be read yields an empty list.
QStringList TestOpenEbooks::referenceFormats(const QString &path)
{
    const EpubBook::Result read = EpubBook::read(path);
    if (!read.document)
        return {};
    PendingCharFormats::complete(read.document.get());
    return formatsOf(*read.document);
}

void TestOpenEbooks::waitForFormats(frmDocument *doc)
{
    QTRY_VERIFY_WITH_TIMEOUT(!PendingCharFormats::of(doc->rtfText()->document()), 20000);
}

// Checks the reference itself first, so that a reader that loses formats cannot pass by being
// equally wrong on both sides. Then it looks at the window right after opening, when only the
// beginning is formatted, and once more when nothing is pending.
void TestOpenEbooks::aLongBookGetsEveryFormatOnceShown()
{
    const QString path = writeLongBook(QStringLiteral("Lang.epub"));
    const QStringList reference = referenceFormats(path);
    // Every sentence's bold word, in a heading's look after each chapter's
    // first block.
    QCOMPARE(reference.count(QStringLiteral("fettes|w700|i0|s0|o0")), LongChapters * ParagraphsPerChapter * SentencesPerParagraph);
    QCOMPARE(reference.count(QStringLiteral("schräges|w400|i1|s0|o0")), LongChapters * ParagraphsPerChapter * SentencesPerParagraph);
    QCOMPARE(reference.count(QStringLiteral("block 1")), LongChapters);
    QVERIFY(reference.contains(QStringLiteral("Kapitel %1|w700|i0|s3|o0").arg(LongChapters)));

    frmDocument *doc = open(path);
    QVERIFY(doc);
    QTextDocument *text = doc->rtfText()->document();
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("Kapitel 1\nHier steht ein fettes Wort")));
    QVERIFY(text->toPlainText().endsWith(QStringLiteral("ein schräges dazu.")));
    // The beginning is formatted at once, the end not yet.
    QVERIFY(PendingCharFormats::of(text));
    QCOMPARE(text->begin().blockFormat().headingLevel(), 1);
    QVERIFY(text->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(boldRuns(*text, QStringLiteral("fettes")) < LongChapters * ParagraphsPerChapter * SentencesPerParagraph);
    waitForFormats(doc);
    // Equal lists mean the same blocks, run boundaries and looks in the same order, so a format
    // set twice or shifted by one character would show.
    QCOMPARE(formatsOf(*text), reference);
}

// Late formatting changes the document from the program's side. Selection, scroll place, change
// marks and undo state must look afterwards as if nothing had happened.
void TestOpenEbooks::settingTheFormatsIsNoEdit()
{
    const QString path = writeLongBook(QStringLiteral("Ruhig.epub"));
    frmDocument *doc = open(path);
    QVERIFY(doc);
    RichTextBox *box = doc->rtfText();
    QVERIFY(PendingCharFormats::of(box->document()));
    // A place far into the book, selected and scrolled to before the
    // formats come.
    const int word = box->offsetFromPosition(boldWordFromEnd(*box->document(), 3));
    QVERIFY(box->setSelStart(word));
    QVERIFY(box->setSelLength(6));
    QScrollBar *bar = box->verticalScrollBar();
    // Below the later chapters' headings, whose look comes with the rest.
    bar->setValue(bar->maximum() * 9 / 10);
    // Lets the scrolling and painting take effect before the place at the top of the view is
    // recorded.
    QCoreApplication::processEvents();
    const int topPosition = box->cursorForPosition(QPoint(0, 0)).position();
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    QVERIFY(!m_window->changeMarks().DocumentChanged(doc->Tag().toInt()));
    QCOMPARE(m_window->Undocls()->UndoCount(), 0);

    waitForFormats(doc);
    QCOMPARE(box->SelStart(), word);
    QCOMPARE(box->SelLength(), 6);
    QCOMPARE(box->SelText(), QStringLiteral("fettes"));
    QCOMPARE(box->cursorForPosition(QPoint(0, 0)).position(), topPosition);
    QVERIFY(!doc->textDocument().isChanged());
    QVERIFY(!m_window->changeMarks().DocumentChanged(doc->Tag().toInt()));
    QCOMPARE(m_window->Undocls()->UndoCount(), 0);
    QVERIFY(!box->document()->isUndoAvailable());
    // The length the box reports must still agree with the text it returns after the formats have
    // come in.
    QCOMPARE(box->TextLength(), int(box->Text().size()));
}

// Completes all formats in one call and checks that the line at the top of the view does not move
// by a pixel, although headings above it grow.
void TestOpenEbooks::theViewKeepsItsPlaceWhileTheFormatsComeIn()
{
    // Long enough to be laid out as far as shown; the headings above the
    // view laid out before their own look comes, which makes them taller.
    const int chapters = RichTextBox::LazyLayoutChars / (ParagraphsPerChapter * SentencesPerParagraph * 50) + 2;
    frmDocument *doc = open(writeLongBook(QStringLiteral("Weit.epub"), chapters));
    QVERIFY(doc);
    RichTextBox *box = doc->rtfText();
    QTextDocument *text = box->document();
    QVERIFY(text->characterCount() > RichTextBox::LazyLayoutChars);
    QVERIFY(PendingCharFormats::of(text));
    QScrollBar *bar = box->verticalScrollBar();
    bar->setValue(bar->maximum() * 9 / 10);
    const int top = box->cursorForPosition(QPoint(0, 0)).position();
    for (QTextBlock block = text->begin(); block.isValid() && block.position() < top; block = block.next())
        if (block.blockFormat().headingLevel() > 0)
            text->documentLayout()->blockBoundingRect(block);
    // Where the line at the top stands in the view, to the pixel.
    auto shownAt = [&] {
        QTextCursor at(text);
        at.setPosition(top);
        return box->cursorRect(at).top();
    };
    const int before = shownAt();
    // Runs without returning to the event loop, so no other event can shift the view between the
    // two measurements.
    box->completeFormats();
    QVERIFY(!PendingCharFormats::of(text));
    QCOMPARE(shownAt(), before);
}

void TestOpenEbooks::whatTheUserDoesFirstFindsTheFormatsSet_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("a key typed into a word") << QStringLiteral("key");
    QTest::newRow("a format command") << QStringLiteral("subscript");
    QTest::newRow("saved as rich text") << QStringLiteral("save");
}

// Each row acts on a word whose format is still pending. The action must find the format in place,
// and the rest of the book must still end up like the reference.
void TestOpenEbooks::whatTheUserDoesFirstFindsTheFormatsSet()
{
    QFETCH(QString, action);
    const QString path = writeLongBook(QStringLiteral("Sofort.epub"));
    QStringList reference = referenceFormats(path);
    frmDocument *doc = open(path);
    QVERIFY(doc);
    RichTextBox *box = doc->rtfText();
    QTextDocument *text = box->document();
    QVERIFY(PendingCharFormats::of(text));
    // A bold word near the end, formatted only later.
    const int word = boldWordFromEnd(*text, 2);
    const QString bold = QStringLiteral("fettes|w700|i0|s0|o0");
    // Starts the second search one entry before the last match and so finds the last but one bold
    // word, the same one boldWordFromEnd() returns for n = 2.
    const int wordIndex = int(reference.lastIndexOf(bold, reference.lastIndexOf(bold) - 1));
    QVERIFY(wordIndex > 0);
    if (action == QLatin1String("key")) {
        // Three characters into "fettes" puts the caret between "fet" and "tes", so the typed x
        // makes "fetxtes".
        QVERIFY(box->setSelStart(box->offsetFromPosition(word + 3)));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_X, Qt::NoModifier);
        // It went in where typed, in the word's look; every run after it
        // has its own.
        reference[wordIndex] = QStringLiteral("fetxtes|w700|i0|s0|o0");
        QVERIFY(m_window->changeMarks().DocumentChanged(doc->Tag().toInt()));
        waitForFormats(doc);
        QCOMPARE(box->TextRange(box->offsetFromPosition(word), 7), QStringLiteral("fetxtes"));
        QCOMPARE(formatsOf(*text), reference);
    } else if (action == QLatin1String("subscript")) {
        QVERIFY(box->setSelStart(box->offsetFromPosition(word)));
        QVERIFY(box->setSelLength(6));
        m_window->formatCommands()->mnuFormatSubScript_Click();
        waitForFormats(doc);
        // Bold still, and lowered: the command saw the word's format.
        QTextCursor at(text);
        // A cursor reports the format of the character before it, so one past the start of the
        // word reads its first letter.
        at.setPosition(word + 1);
        const QTextCharFormat format = at.charFormat();
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QVERIFY(format.intProperty(CharOffset::Property) != 0);
        // How far the command lowers the text is not fixed here. The actual entry is taken over,
        // its other properties are checked by the prefix, and the full comparison then covers
        // every other run.
        reference[wordIndex] = formatsOf(*text).at(wordIndex);
        QVERIFY(reference[wordIndex].startsWith(QStringLiteral("fettes|w700|i0|s0|o")));
        QCOMPARE(formatsOf(*text), reference);
    } else {
        const QString saved = m_dir.filePath(QStringLiteral("Sofort.rtf"));
        // Saving straight after opening must write all 2560 bold words, also those not yet
        // formatted on screen. Reading the file back into an empty document proves it.
        QVERIFY(doc->textDocument().saveAs(saved));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument back;
        QTextCursor cursor(&back);
        RtfReader::read(file.readAll(), cursor);
        QCOMPARE(boldRuns(back, QStringLiteral("fettes")), LongChapters * ParagraphsPerChapter * SentencesPerParagraph);
        QVERIFY(!doc->textDocument().isChanged());
    }
}

void TestOpenEbooks::aWindowClosedOrABookReplacedTakesItsFormatsAlong()
{
    const QString first = writeLongBook(QStringLiteral("Erstes.epub"));
    const QString second = writeLongBook(QStringLiteral("Zweites.epub"));
    const QStringList reference = referenceFormats(second);
    frmDocument *closed = open(first);
    QVERIFY(closed);
    // The guarded pointer turns null when the object is destroyed, which shows that the pending
    // work went away with its window.
    QPointer<PendingCharFormats> pending = PendingCharFormats::of(closed->rtfText()->document());
    QVERIFY(pending);
    QCoreApplication::processEvents();
    // Leaves closing with no unsaved change to deal with.
    closed->textDocument().setChanged(false);
    m_window->closeDocumentWindow(closed);
    // Deferred deletions wait for the event loop; sending them here carries them out before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pending);
    frmDocument *doc = open(second);
    QVERIFY(doc);
    // The text replaced in place: nothing is set on the new one.
    doc->rtfText()->setText(QStringLiteral("Neu"));
    QVERIFY(!PendingCharFormats::of(doc->rtfText()->document()));
    frmDocument *again = open(second);
    QVERIFY(again);
    waitForFormats(again);
    QCOMPARE(formatsOf(*again->rtfText()->document()), reference);
    // The second window on the same book got its formats while this one kept its replaced text, so
    // the late formats of one window do not reach the other.
    QCOMPARE(doc->rtfText()->Text(), QStringLiteral("Neu"));
}

QTEST_MAIN(TestOpenEbooks)
#include "tst_open_ebooks.moc"
