// PDF text when the PDF reader's plugin cannot be loaded: every PDF says
// so, and the job that reads it ends as for any unreadable file.
#include "PdfReaderLoader.h"
#include "PdfText.h"
#include "PdfTextJob.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestPdfWithoutReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aPdfSaysTheReaderIsMissing_data();
    void aPdfSaysTheReaderIsMissing();

private:
    QTemporaryDir m_dir;
    QString m_pdf;
};

void TestPdfWithoutReader::initTestCase()
{
    // A PDF with text that the reader would read.
    m_pdf = m_dir.filePath(QStringLiteral("text.pdf"));
    QPdfWriter writer(m_pdf);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Ein Satz."));
    QVERIFY(painter.end());
}

void TestPdfWithoutReader::aPdfSaysTheReaderIsMissing_data()
{
    QTest::addColumn<QByteArray>("pluginFile");   // null: none at all
    QTest::newRow("no plugin file") << QByteArray();
    QTest::newRow("a plugin file that is no library") << QByteArray("kein Programm");
}

void TestPdfWithoutReader::aPdfSaysTheReaderIsMissing()
{
    QFETCH(QByteArray, pluginFile);
    QTemporaryDir app;
    QVERIFY(QDir(app.path()).mkpath(QStringLiteral("plugins")));
    if (!pluginFile.isNull()) {
        QFile broken(QDir(app.path()).filePath(QStringLiteral("plugins/") + PdfReaderLoader::fileName()));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(pluginFile);
    }
    // Neither beside this binary nor in the program's library folder.
    qputenv("VORLESA_APP_DIR", app.path().toLocal8Bit());

    PdfText pdf(m_pdf);
    QVERIFY(!pdf.isOpen());
    QCOMPARE(pdf.error(), QStringLiteral("PDF-Dateien können nicht gelesen werden: Der PDF-Leser des Programms "
                                         "konnte nicht geladen werden."));
    QCOMPARE(pdf.pageCount(), 0);
    QCOMPARE(pdf.page(0), QString());

    PdfTextJob job;
    QSignalSpy finished(&job, &PdfTextJob::finished);
    QSignalSpy pages(&job, &PdfTextJob::pageRead);
    job.start(m_pdf);
    QVERIFY(finished.wait(30000));
    QCOMPARE(job.error(), PdfText::unavailableMessage());
    QVERIFY(!job.hasNoText());
    QCOMPARE(pages.size(), 0);
}

QTEST_MAIN(TestPdfWithoutReader)
#include "tst_pdf_without_reader.moc"
