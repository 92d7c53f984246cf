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
    const qreal inch = 72, half = inch / 2, slack = 1.0;
    QRectF inked[4];
    QList<int> order;
    for (const PdfWord &word : read.words) {
        QVERIFY2(word.box.left() >= half - slack && word.box.top() >= half - slack
                     && word.box.right() <= read.paper.width() - half + slack
                     && word.box.bottom() <= read.paper.height() - half + slack,
                 qPrintable(QStringLiteral("%1 on page %2 outside the margins").arg(word.text).arg(word.page)));
        inked[word.page] = inked[word.page].isNull() ? word.box : inked[word.page].united(word.box);
        if (word.text.startsWith(QStringLiteral("Zeile")))
            order.append(word.text.mid(5).toInt());
    }
    // Every page starts at the top margin and at the left one.
    for (int page = 1; page <= 3; ++page) {
        QVERIFY2(inked[page].top() < half + 6, qPrintable(QString::number(inked[page].top())));
        QVERIFY2(inked[page].left() < half + 1, qPrintable(QString::number(inked[page].left())));
    }
    // Each line printed once, in order, none lost at a page break.
    QCOMPARE(order.size(), 150);
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(order.at(i), i + 1);
}

void TestRichTextPrinter::emptyTextPrintsOneBlankPage()
{
    const QString pdf = m_dir.filePath(QStringLiteral("leer.pdf"));
    QCOMPARE(print(QString(), pdf), 1);
    const PdfWords read = PdfWords::read(pdf);
    QCOMPARE(read.pageCount, 1);
    QVERIFY(read.words.isEmpty());
}

void TestRichTextPrinter::withoutAPrinterSaysSo()
{
    // No print server here: the harness runs none, and this one is absent.
    qputenv("CUPS_SERVER", QFile::encodeName(m_dir.filePath(QStringLiteral("kein-cups.sock"))));
    QVERIFY(!RichTextPrinter::hasDefaultPrinter());
    QTextDocument document(QStringLiteral("Text"));
    QString error;
    QCOMPARE(RichTextPrinter::printOnDefaultPrinter(document, QStringLiteral("Test"), &error), 0);
    QCOMPARE(error, RichTextPrinter::noPrinterMessage());
}

QTEST_MAIN(TestRichTextPrinter)
#include "tst_rich_text_printer.moc"
