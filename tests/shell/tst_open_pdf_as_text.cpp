/*
 * Runs the command that opens a PDF as plain text, on PDF files the fixtures write. Loading ends
 * after the menu handler has returned, so each test sets up a spy on documentLoaded first,
 * triggers the command and then waits for the signal. File dialogs are answered from m_answers,
 * and the kind of each dialog is recorded in m_kinds, which lets a test prove that saving asked
 * for a name.
 */
#include "TextDocument.h"
#include "CommonDialog.h"
#include "DocumentChangeMarks.h"
#include "FileCommands.h"
#include "MainWindowFixture.h"
#include "PdfFixtures.h"
#include "PdfText.h"
#include "RichTextBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

// Datei > Als Text öffnen, through the main window as the menu runs it.
class TestOpenPdfAsText : public QObject
{
    Q_OBJECT
private slots:
    // The spy stores the signal's arguments as QVariants, and the frmDocument pointer is read back
    // from there.
    void initTestCase() { qRegisterMetaType<frmDocument *>(); }
    void init();
    void cleanup();
    void thePdfsTextOpensInANewWindowAndSaveAsksForAName();
    void aPdfWithoutTextIsSaidAndLeavesNoWindow_data();
    void aPdfWithoutTextIsSaidAndLeavesNoWindow();

private:
    FileCommands &commands() { return *m_window->fileCommands(); }
    int windowCount() const { return m_window->mdiArea()->subWindowList().size(); }

    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
    QTemporaryDir m_dir;
    QStringList m_answers;
    // Kinds of the dialogs asked for since the list was last cleared, in order.
    QList<CommonDialog::Kind> m_kinds;
};

void TestOpenPdfAsText::init()
{
    m_fixture.messages.clear();
    m_kinds.clear();
    m_window = m_fixture.make();
    commands().dlgCommonDialog().setPresenter([this](CommonDialog::Kind kind, const CommonDialog &) {
        m_kinds.append(kind);
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestOpenPdfAsText::cleanup()
{
    MainWindowFixture::discard(m_window);
}

void TestOpenPdfAsText::thePdfsTextOpensInANewWindowAndSaveAsksForAName()
{
    const QString path = m_dir.filePath(QStringLiteral("Brief.pdf"));
    QVERIFY(PdfFixtures::writeLines(path, {{QStringLiteral("Sehr geehrte Frau Meier,"), QStringLiteral("hier ist der Brief.")},
                                           {QStringLiteral("Mit freundlichen Grüßen")}}));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Kept for the comparison at the end, which proves that the PDF on disk stayed the same byte
    // for byte.
    const QByteArray bytes = pdf.readAll();
    pdf.close();

    const int before = windowCount();
    QSignalSpy loaded(&commands(), &FileCommands::documentLoaded);
    m_answers = {path};
    commands().mnuFileOpenAsText_Click();
    // wait() only notices signals that arrive while it runs, so this also demands that the command
    // return before loading is finished.
    QVERIFY(loaded.wait(20000));
    QVERIFY2(m_fixture.messages.isEmpty(), qPrintable(m_fixture.messages.join(QLatin1Char('\n'))));
    QCOMPARE(windowCount(), before + 1);
    frmDocument *doc = m_window->activeDocument();
    QCOMPARE(loaded.first().at(0).value<frmDocument *>(), doc);
    QCOMPARE(doc->windowTitle(), path);
    // simplified() turns line ends and the page break into single spaces, so only the words and
    // their order count.
    QCOMPARE(doc->rtfText()->Text().simplified(),
             QStringLiteral("Sehr geehrte Frau Meier, hier ist der Brief. Mit freundlichen Grüßen"));
    QVERIFY(!m_window->changeMarks().DocumentChanged(doc->Tag().toInt()));

    // Save never writes text over the PDF: it asks for a name.
    doc->rtfText()->setText(QStringLiteral("geändert"));
    m_kinds.clear();
    // The only queued answer went to the open dialog, so the save dialog gets an empty string and
    // the command reports false.
    QVERIFY(!commands().mnuFileSave_Click());
    QCOMPARE(m_kinds, QList<CommonDialog::Kind>{CommonDialog::Kind::Save});
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll(), bytes);
}

void TestOpenPdfAsText::aPdfWithoutTextIsSaidAndLeavesNoWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a scan") << "scan" << PdfText::noTextMessage();
    QTest::newRow("not a PDF") << "text" << QStringLiteral("kann nicht als PDF-Datei gelesen werden");
}

void TestOpenPdfAsText::aPdfWithoutTextIsSaidAndLeavesNoWindow()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(kind + QStringLiteral(".pdf"));
    if (kind == QLatin1String("scan")) {
        QVERIFY(PdfFixtures::writeScan(path));
    } else {
        // The file lives in this block only; leaving it closes the file and flushes the bytes
        // before the command reads them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nur Text\n");
    }
    const int before = windowCount();
    QSignalSpy loaded(&commands(), &FileCommands::documentLoaded);
    m_answers = {path};
    commands().mnuFileOpenAsText_Click();
    // The signal comes after a failed load too, so waiting for it is enough to know that the
    // message has been given.
    QVERIFY(loaded.wait(20000));
    QCOMPARE(windowCount(), before);
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.first().contains(message), qPrintable(m_fixture.messages.first()));
}

QTEST_MAIN(TestOpenPdfAsText)
#include "tst_open_pdf_as_text.moc"
