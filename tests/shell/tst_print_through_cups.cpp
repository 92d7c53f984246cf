#include "TextDocument.h"
#include "MainWindowFixture.h"
#include "PdfWords.h"
#include "RichTextBox.h"
#include "RichTextPrinter.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QTextDocument>
#include <QtTest>

namespace {

// Runs a CUPS client tool; false, with a warning, where it fails.
bool runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning() << program << arguments << tool.readAllStandardError();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return true;
}

// Whether the print server has no job left to finish.
bool allJobsDone()
{
    QString jobs;
    return runTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o")},
                   &jobs)
        && jobs.trimmed().isEmpty();
}

} // namespace

// File > Print on the default printer of a real print server: the harness's
// own cupsd, whose queue "PDF" keeps every job as a PDF file.
class TestPrintThroughCups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menusPrintProducesThePagesOnTheDefaultPrinter();
    void refusedJobIsReported();
    void serverWithoutAQueueSaysNoPrinterIsInstalled();

private:
    QStringList printedJobs() const
    {
        return m_printed.entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
    }
    void print() { m_window->findChild<QAction *>(QStringLiteral("mnuFilePrint"))->trigger(); }

    MainWindowFixture m_fixture;
    frmMain *m_window = nullptr;
    QDir m_printed;
};

void TestPrintThroughCups::initTestCase()
{
    const QString printed = qEnvironmentVariable("VORLESA_TEST_PRINT_DIR");
    if (printed.isEmpty())
        QSKIP("cupsd is not installed: no print server to print on");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils is not installed");
    m_printed.setPath(printed);
}

void TestPrintThroughCups::init()
{
    m_fixture.messages.clear();
    m_window = m_fixture.make();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestPrintThroughCups::cleanup()
{
    MainWindowFixture::discard(m_window);
}

void TestPrintThroughCups::menusPrintProducesThePagesOnTheDefaultPrinter()
{
    QVERIFY(RichTextPrinter::hasDefaultPrinter());
    frmDocument *doc = m_window->activeDocument();
    QVERIFY(doc);
    // About 55 lines of 12 pt fit on A4 inside half-inch margins.
    doc->rtfText()->document()->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Zeile%1 geht an den Drucker").arg(i);
    doc->rtfText()->setText(lines.join(QLatin1Char('\n')));

    print();
    QCOMPARE(m_fixture.messages, QStringList());
    // The job is done once the server holds no unfinished one; its file
    // appears whole.
    QTRY_VERIFY_WITH_TIMEOUT(printedJobs().size() == 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(allJobsDone(), 60000);

    const PdfWords pdf = PdfWords::read(m_printed.filePath(printedJobs().constFirst()));
    QCOMPARE(pdf.pageCount, 3);
    QCOMPARE(pdf.paper.toSize(), QSize(595, 842)); // the queue's A4
    // Every line once and in order; the margins count from the paper's
    // edge although the queue cannot print on a border of its own.
    const QString fault = pdf.marginsAndLineOrderFault(150);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestPrintThroughCups::refusedJobIsReported()
{
    const int before = printedJobs().size();
    QVERIFY(runTool(QStringLiteral("cupsreject"), {QStringLiteral("PDF")}));
    m_window->activeDocument()->rtfText()->setText(QStringLiteral("Text für einen Drucker, der nichts annimmt"));
    print();
    QVERIFY(runTool(QStringLiteral("cupsaccept"), {QStringLiteral("PDF")}));
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages.constFirst().startsWith(QStringLiteral("Der Drucker \"PDF\" hat den Druckauftrag nicht angenommen: ")),
             qPrintable(m_fixture.messages.constFirst()));
    QVERIFY(allJobsDone());
    QCOMPARE(printedJobs().size(), before);
}

void TestPrintThroughCups::serverWithoutAQueueSaysNoPrinterIsInstalled()
{
    const int before = printedJobs().size();
    QVERIFY(runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("PDF")}));
    QVERIFY(!RichTextPrinter::hasDefaultPrinter());

    m_window->activeDocument()->rtfText()->setText(QStringLiteral("Text für keinen Drucker"));
    print();
    QCOMPARE(m_fixture.messages, QStringList{RichTextPrinter::noPrinterMessage()});
    QCOMPARE(printedJobs().size(), before);
}

QTEST_MAIN(TestPrintThroughCups)
#include "tst_print_through_cups.moc"
