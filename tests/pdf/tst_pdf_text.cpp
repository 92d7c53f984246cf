/*
 * Writes small PDF files with known text and checks what PdfText and PdfTextJob give back. The
 * LibreOffice files are made once in initTestCase() and shared by path; the other tests write
 * their own files into the same temporary folder. PdfText is asked for single pages directly,
 * while the job reads from a start page onwards and reports through signals, so its tests attach a
 * spy before start() and then wait for finished. Page indexes count from 0, the printed "Seite n"
 * from 1. Most comparisons use simplified() text, so they check words and their order, not line
 * breaks.
 */
#include "PdfFixtures.h"
#include "PdfText.h"
#include "PdfTextJob.h"

#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

// PDF files made in the test from known text (LibreOffice's PDF export,
// skipped without LibreOffice; a picture-only page through QPdfWriter),
// read back as the reading gets them.
class TestPdfText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesComeWithoutRepeatedLinesAndWithHyphensJoined();
    void fewerPagesThanARepeatNeedsKeepEveryLine();
    void aLineIsLeftOutWhereItStandsOnEnoughFirstPages_data();
    void aLineIsLeftOutWhereItStandsOnEnoughFirstPages();
    void aFileChangedAfterItWasShownIsReadAsItIsNow();
    void joinHyphenation_data();
    void joinHyphenation();
    void unreadableFilesSayWhy_data();
    void unreadableFilesSayWhy();
    void aScanHasNoText();
    void theJobHandsOnPageByPageInOrder();
    void theJobStartsAtTheGivenPage();

private:
    void requireOffice() const
    {
        if (!m_officeError.isEmpty())
            QSKIP(qPrintable(m_officeError));
    }
    QTemporaryDir m_dir;
    // Three pages, just enough for the header and footer to count as repeated lines.
    QString m_threePages;
    // Two pages, one too few for that.
    QString m_twoPages;
    // Empty once both files are written; otherwise the reason why they are not there.
    QString m_officeError;
};

void TestPdfText::initTestCase()
{
    if (WordProcessor::program().isEmpty()) {
        m_officeError = QStringLiteral("LibreOffice is not installed");
        return;
    }
    m_threePages = m_dir.filePath(QStringLiteral("drei.pdf"));
    // The first paragraph breaks two words at a line end: "Wort-/ende" is to be joined,
    // "Binde-/Strich" is to keep its hyphen because a capital follows.
    m_officeError = PdfFixtures::writeWithOffice(
        m_threePages, {{QStringLiteral("Erste Seite mit einem Wort-\nende und einem Binde-\nStrich."),
                        QStringLiteral("Zweiter Absatz der ersten Seite.")},
                       {QStringLiteral("Die zweite Seite.")},
                       {QStringLiteral("Die dritte Seite.")}});
    if (!m_officeError.isEmpty())
        return;
    m_twoPages = m_dir.filePath(QStringLiteral("zwei.pdf"));
    m_officeError = PdfFixtures::writeWithOffice(m_twoPages, {{QStringLiteral("Eins.")}, {QStringLiteral("Zwei.")}});
}

void TestPdfText::pagesComeWithoutRepeatedLinesAndWithHyphensJoined()
{
    requireOffice();
    PdfText pdf(m_threePages);
    QVERIFY2(pdf.isOpen(), qPrintable(pdf.error()));
    QCOMPARE(pdf.pageCount(), 3);
    // The header "Vorlesa Testbericht" and the footer "Seite n" are there
    // to be left out.
    QVERIFY(pdf.rawPage(1).contains(QLatin1String("Vorlesa Testbericht")));
    // Index 1 is the second page, so its footer reads "Seite 2". rawPage() is checked first:
    // without these lines in the file, their absence from page() would prove nothing.
    QVERIFY(pdf.rawPage(1).contains(QLatin1String("Seite 2")));
    // simplified() turns the line break kept after "Binde-" into one blank, hence "Binde- Strich";
    // "Wortende" has lost both its hyphen and its break.
    QCOMPARE(pdf.page(0).simplified(),
             QStringLiteral("Erste Seite mit einem Wortende und einem Binde- Strich. Zweiter Absatz der ersten Seite."));
    QCOMPARE(pdf.page(1).simplified(), QStringLiteral("Die zweite Seite."));
    QCOMPARE(pdf.page(2).simplified(), QStringLiteral("Die dritte Seite."));
}

void TestPdfText::fewerPagesThanARepeatNeedsKeepEveryLine()
{
    requireOffice();
    PdfText pdf(m_twoPages);
    // A line has to stand on three pages to be left out, and here header and footer stand on two,
    // so both remain around the page's own word.
    QCOMPARE(pdf.page(0).simplified(), QStringLiteral("Vorlesa Testbericht Eins. Seite 1"));
    QCOMPARE(pdf.page(1).simplified(), QStringLiteral("Vorlesa Testbericht Zwei. Seite 2"));
}

void TestPdfText::aLineIsLeftOutWhereItStandsOnEnoughFirstPages_data()
{
    // Which of six pages begin with the title line and end with "Seite n";
    // five first pages decide, three of them must have the line. The
    // first pages alone may settle it, but not before those to come could
    // no longer change what is left out.
    QTest::addColumn<QList<int>>("titled");
    // The footers differ in their number ("Seite 1", "Seite 2") and still have to count as one
    // repeated line.
    QTest::addColumn<QList<int>>("numbered");
    QTest::addColumn<bool>("leftOut");
    QTest::newRow("on every page") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 4, 5} << true;
    QTest::newRow("on the first three") << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << true;
    // The third hit comes only on index 4, the last of the five deciding pages, so page 0 must not
    // be given out with its title before that page is known.
    QTest::newRow("on the first and the last two") << QList<int>{0, 3, 4} << QList<int>{0, 3, 4} << true;
    // Title and number are settled on different pages, the title at index 3 and the number at
    // index 4; page 0 has neither and must lose nothing.
    QTest::newRow("not on the first") << QList<int>{1, 2, 3} << QList<int>{2, 3, 4} << true;
    // Three pages of the file have each line, but index 5 lies outside the first five. That leaves
    // two hits for the title (0, 1) and two for the number (0, 4), so both stay.
    QTest::newRow("on two of them") << QList<int>{0, 1, 5} << QList<int>{0, 4, 5} << false;
}

void TestPdfText::aLineIsLeftOutWhereItStandsOnEnoughFirstPages()
{
    QFETCH(QList<int>, titled);
    QFETCH(QList<int>, numbered);
    QFETCH(bool, leftOut);
    // Each row writes this same path anew, so text kept from the row before would show up here as
    // a wrong page.
    const QString path = m_dir.filePath(QStringLiteral("titel.pdf"));
    // One word for each page makes the two body lines differ from page to page; otherwise they
    // would themselves be repeated lines and be left out.
    const QStringList words = {QStringLiteral("Ahorn"), QStringLiteral("Birke"), QStringLiteral("Eiche"),
                               QStringLiteral("Linde"), QStringLiteral("Ulme"), QStringLiteral("Weide")};
    {
        // The block ends painter and writer before the file is read below.
        QPdfWriter writer(path);
        // At 72 dots per inch one unit is one point, so the heights 30, 100, 130 and 760 put
        // title, body and page number from top to bottom of the page.
        writer.setResolution(72);
        QPainter painter(&writer);
        QVERIFY(painter.isActive());
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        for (int page = 0; page < words.size(); ++page) {
            // The writer starts with a first page already open, so a new one is asked for only
            // from the second on.
            if (page > 0)
                QVERIFY(writer.newPage());
            if (titled.contains(page))
                painter.drawText(40, 30, QStringLiteral("Bericht über Bäume"));
            painter.drawText(40, 100, QStringLiteral("Die %1 steht im Wald.").arg(words[page]));
            painter.drawText(40, 130, QStringLiteral("Sie wächst langsam, %1.").arg(words[page]));
            if (numbered.contains(page))
                painter.drawText(40, 760, QStringLiteral("Seite %1").arg(page + 1));
        }
        QVERIFY(painter.end());
    }
    // Read as it is, and again after it was shown (read ahead for Lesen).
    for (bool shown : {false, true}) {
        // The future is not waited for here, so the file may be opened while the reading ahead
        // still runs; the pages must come out the same.
        if (shown)
            PdfText::warm(path);
        PdfText pdf(path);
        QVERIFY2(pdf.isOpen(), qPrintable(pdf.error()));
        for (int page = 0; page < words.size(); ++page) {
            // Built from the row: for "on two of them", page 0 becomes "Bericht über Bäume Die
            // Ahorn steht im Wald. Sie wächst langsam, Ahorn. Seite 1". Where leftOut is true,
            // index 5 must lose its lines too, though it is not among the pages that decide.
            QString expected = QStringLiteral("Die %1 steht im Wald. Sie wächst langsam, %1.").arg(words[page]);
            if (!leftOut && titled.contains(page))
                expected.prepend(QStringLiteral("Bericht über Bäume "));
            if (!leftOut && numbered.contains(page))
                expected.append(QStringLiteral(" Seite %1").arg(page + 1));
            QCOMPARE(pdf.page(page).simplified(), expected);
        }
    }
}

void TestPdfText::aFileChangedAfterItWasShownIsReadAsItIsNow()
{
    requireOffice();
    // Shown, then written anew (another size) under the same name.
    const QString path = m_dir.filePath(QStringLiteral("neu.pdf"));
    QVERIFY(QFile::copy(m_twoPages, path));
    // Waited for, so the old file has been read ahead before anything else happens to it.
    PdfText::warm(path).waitForFinished();
    {
        PdfText shown(path);
        QCOMPARE(shown.page(0).simplified(), QStringLiteral("Vorlesa Testbericht Eins. Seite 1"));
    }
    // Read ahead once more, so that the replacement below meets text of the old file that was just
    // prepared.
    PdfText::warm(path).waitForFinished();
    // QFile::copy() does not overwrite, so the old file has to go first.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(m_threePages, path));
    PdfText pdf(path);
    // The old file had two pages; a count of 3 shows that the new one was opened.
    QCOMPARE(pdf.pageCount(), 3);
    QCOMPARE(pdf.page(1).simplified(), QStringLiteral("Die zweite Seite."));
    // The header is gone as well, so the repeated lines were worked out from the new file's three
    // pages and not taken over from the old one, where they stayed.
    QVERIFY(pdf.page(0).startsWith(QLatin1String("Erste Seite")));
}

void TestPdfText::joinHyphenation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("joined");
    // In the first four rows the hyphen goes together with the break and the blanks around it,
    // because a small letter follows. In the last four the text has to come back unchanged.
    QTest::newRow("lower case after") << "ein Wort-\nende" << "ein Wortende";
    QTest::newRow("blanks around the break") << "Wort- \n ende" << "Wortende";
    QTest::newRow("soft hyphen") << QStringLiteral("Wort\u00AD\nende") << "Wortende";
    // The letters next to the break are not ASCII: "ß" has to count as a small letter.
    QTest::newRow("umlaut") << "Grö-\nße" << "Größe";
    QTest::newRow("upper case after: a compound") << "Binde-\nStrich" << "Binde-\nStrich";
    QTest::newRow("numbers") << "1999-\n2000" << "1999-\n2000";
    QTest::newRow("dash inside a line") << "Nord- und Süd" << "Nord- und Süd";
    // A small letter follows here too, but the empty line between ends the paragraph, so nothing
    // is joined.
    QTest::newRow("dash before a blank line") << "Ende -\n\nneu" << "Ende -\n\nneu";
}

void TestPdfText::joinHyphenation()
{
    QFETCH(QString, text);
    QFETCH(QString, joined);
    QCOMPARE(PdfText::joinHyphenation(text), joined);
}

void TestPdfText::unreadableFilesSayWhy_data()
{
    QTest::addColumn<QString>("name");
    // Empty bytes mean that no file is written at all.
    QTest::addColumn<QByteArray>("bytes");
    // Only a part of the message, looked for with contains().
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "fehlt.pdf" << QByteArray() << "nicht vorhanden";
    QTest::newRow("not a PDF") << "text.pdf" << QByteArray("Nur ein Text.\n") << "kann nicht als PDF-Datei gelesen werden";
    // Begins like a real PDF and stops inside its first object, so a check of the header alone
    // would not be enough.
    QTest::newRow("cut short") << "kurz.pdf" << QByteArray("%PDF-1.4\n1 0 obj\n<<") << "kann nicht als PDF-Datei gelesen werden";
}

void TestPdfText::unreadableFilesSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(name);
    if (!bytes.isEmpty()) {
        // The file closes at the end of this block, so its bytes are on disk before PdfText opens
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    PdfText pdf(path);
    QVERIFY(!pdf.isOpen());
    QVERIFY2(pdf.error().contains(message), qPrintable(pdf.error()));
    QCOMPARE(pdf.pageCount(), 0);

    // The same path through the job: it has to send finished for a file it cannot open and carry
    // the same message as PdfText.
    PdfTextJob job;
    QSignalSpy finished(&job, &PdfTextJob::finished);
    job.start(path);
    QVERIFY(finished.wait());
    QCOMPARE(job.error(), pdf.error());
    QVERIFY(!job.hasNoText());   // not read is not the same as empty
}

void TestPdfText::aScanHasNoText()
{
    const QString path = m_dir.filePath(QStringLiteral("scan.pdf"));
    QVERIFY(PdfFixtures::writeScan(path));
    PdfTextJob job;
    QSignalSpy finished(&job, &PdfTextJob::finished);
    // Unlike an unreadable file, a picture-only page opens without error and is counted; only then
    // may hasNoText() be true.
    job.start(path);
    QVERIFY(finished.wait());
    QVERIFY2(job.error().isEmpty(), qPrintable(job.error()));
    QCOMPARE(job.pageCount(), 1);
    QVERIFY(job.hasNoText());
}

void TestPdfText::theJobHandsOnPageByPageInOrder()
{
    requireOffice();
    PdfTextJob job;
    QList<int> order;   // page numbers, and -1 for the end
    // With this object as context the lambda runs in the test's own thread, so order needs no
    // lock.
    connect(&job, &PdfTextJob::pageRead, this, [&](int index, const QString &) {
        QVERIFY(QThread::currentThread() == thread());
        order.append(index);
    });
    // Set up before start(), so no signal can be missed.
    QSignalSpy finished(&job, &PdfTextJob::finished);
    connect(&job, &PdfTextJob::finished, this, [&] { order.append(-1); });
    job.start(m_threePages);
    QVERIFY(job.isRunning());
    QVERIFY(finished.wait());
    // The -1 at the end shows that finished came once and after the last page.
    QCOMPARE(order, (QList<int>{0, 1, 2, -1}));
    QCOMPARE(job.text().simplified(), QStringLiteral("Erste Seite mit einem Wortende und einem Binde- Strich. Zweiter "
                                                     "Absatz der ersten Seite. Die zweite Seite. Die dritte Seite."));
    QVERIFY(!job.hasNoText());
}

void TestPdfText::theJobStartsAtTheGivenPage()
{
    requireOffice();
    PdfTextJob job;
    QSignalSpy finished(&job, &PdfTextJob::finished);
    // An index, so 1 is the second page. pageCount() still tells the whole file's 3 pages, not the
    // 2 that are read.
    job.start(m_threePages, 1);
    QVERIFY(finished.wait());
    QCOMPARE(job.pageCount(), 3);
    // The repeated lines are still known from the first pages.
    QCOMPARE(job.text().simplified(), QStringLiteral("Die zweite Seite. Die dritte Seite."));

    // A page past the end (the file has fewer pages than when it was
    // shown): the last one, not "no text".
    PdfTextJob pastTheEnd;
    QSignalSpy pastFinished(&pastTheEnd, &PdfTextJob::finished);
    // The last index is 2, so a start at 7 has to be brought back to 2.
    pastTheEnd.start(m_threePages, 7);
    QVERIFY(pastFinished.wait());
    QVERIFY(!pastTheEnd.hasNoText());
    QCOMPARE(pastTheEnd.text().simplified(), QStringLiteral("Die dritte Seite."));
}

QTEST_MAIN(TestPdfText)
#include "tst_pdf_text.moc"
