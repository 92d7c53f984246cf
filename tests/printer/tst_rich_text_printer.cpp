#include "PdfWords.h"
#include "RichTextPrinter.h"

#include <QPageLayout>
#include <QPrinter>
#include <QTextDocument>
#include <QtTest>

class TestRichTextPrinter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void threePagesWithHalfInchMargins();
    void emptyTextPrintsOneBlankPage();
    void withoutAPrinterSaysSo();

private:
    int print(const QString &text, const QString &pdf);
    QTemporaryDir m_dir;
};

void TestRichTextPrinter::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils is not installed");
}

// Returns the page count PrintRichText reports. An error is just logged here; the callers notice
// it by the count.
int TestRichTextPrinter::print(const QString &text, const QString &pdf)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    document.setPlainText(text);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A border the printer would not print on: the margins still count
    // from the paper's edge.
    printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
    QString error;
    // The four margins of 720 are half an inch each, at 1440 to the inch; the test below measures
    // them as 36 points.
    const int pages = RichTextPrinter::PrintRichText(document, printer, 720, 720, 720, 720, &error);
    if (!error.isEmpty())
        qWarning() << error;
    return pages;
}

void TestRichTextPrinter::threePagesWithHalfInchMargins()
{
    // About 55 lines of 12 pt go on a page of A4 inside half-inch margins.
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Zeile%1 mit einem Text, der die Breite nicht ganz füllt").arg(i);
    const QString pdf = m_dir.filePath(QStringLiteral("drei.pdf"));
    QCOMPARE(print(lines.join(QLatin1Char('\n')), pdf), 3);

    const PdfWords read = PdfWords::read(pdf);
    QCOMPARE(read.pageCount, 3);
    // Inside the half-inch margins, every page starting at the top and the
    // left one, each line printed once, in order, none lost at a page break.
    const QString fault = read.marginsAndLineOrderFault(150);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestRichTextPrinter::emptyTextPrintsOneBlankPage()
{
    const QString pdf = m_dir.filePath(QStringLiteral("leer.pdf"));
    QCOMPARE(print(QString(), pdf), 1);
    const PdfWords read = PdfWords::read(pdf);
    QCOMPARE(read.pageCount, 1);
    QVERIFY(read.words.isEmpty());
}

// Runs last, as the slots run in the order of their declaration. The CUPS_SERVER it sets stays in
// the environment of the process afterwards.
void TestRichTextPrinter::withoutAPrinterSaysSo()
{
    // No print server here: the harness runs none, and this one is absent.
    qputenv("CUPS_SERVER", QFile::encodeName(m_dir.filePath(QStringLiteral("kein-cups.sock"))));
    QVERIFY(!RichTextPrinter::hasDefaultPrinter());
    QTextDocument document(QStringLiteral("Text"));
    QString error;
    // The return value is a page count here too, so 0 means nothing was printed and the reason is
    // in error.
    QCOMPARE(RichTextPrinter::printOnDefaultPrinter(document, QStringLiteral("Test"), &error), 0);
    QCOMPARE(error, RichTextPrinter::noPrinterMessage());
}

QTEST_MAIN(TestRichTextPrinter)
#include "tst_rich_text_printer.moc"
