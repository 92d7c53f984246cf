/*
 * Drives WordProcessor and WordProcessorJob from outside, checking the argument list, the
 * conversion to text, the refusals and the worker thread. A shared temporary directory holds the
 * fixtures, and the small UTF-8 text from source() is the input that the conversion tests start
 * from. Word documents are produced by WordProcessor::convert and then read back through
 * convertToText, so a round trip exercises both. The expected error fragments are German because
 * they are matched against the messages the converter returns.
 */
#include "WordProcessor.h"
#include "WordProcessorJob.h"

#include <QtTest>

#include <sys/stat.h>

// LibreOffice is run for real where it is installed; its own formats are
// made from a text in the test.
class TestWordProcessor : public QObject
{
    Q_OBJECT
private slots:
    void argumentsKeepTheUsersOfficeApart();
    void withoutLibreOfficeTheMessageNamesThePackage();
    void missingFileSaysSo();
    void convertsWordFormatsToText_data();
    void convertsWordFormatsToText();
    void whatYieldsNoTextIsRefused_data();
    void whatYieldsNoTextIsRefused();
    void overrunningTheTimeLimitIsStopped();
    void jobConvertsOnAWorkerThread();

private:
    static void requireOffice()
    {
        if (WordProcessor::program().isEmpty())
            QSKIP("LibreOffice is not installed");
    }
    QString source();
    // One directory serves all test functions and data rows, and it is deleted with the test
    // object. File names must therefore differ between rows, or one fixture would replace another.
    QTemporaryDir m_dir;
};

// Writes the text on first use and returns the same path afterwards. The QFile closes at the end
// of the inner block, so the content is on disk before a caller hands the path to another process.
// QVERIFY can't be used here since it returns without a value, hence qFatal.
QString TestWordProcessor::source()
{
    const QString path = m_dir.filePath(QStringLiteral("quelle.txt"));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        file.write(QStringLiteral("Grüße aus Köln\nZweiter Absatz mit Straße\n").toUtf8());
    }
    return path;
}

void TestWordProcessor::argumentsKeepTheUsersOfficeApart()
{
    // The blank in the paths is deliberate: the profile is passed as a URL and needs %20, while
    // the document stays a plain path with its blank.
    const QStringList args = WordProcessor::arguments(QStringLiteral("/tmp/w x/profile"),
                                                      QStringLiteral("txt:Text (encoded):UTF8"),
                                                      QStringLiteral("/tmp/w x/out"), QStringLiteral("/tmp/w x/in/d.doc"));
    QCOMPARE(args.first(), QStringLiteral("-env:UserInstallation=file:///tmp/w%20x/profile"));
    QVERIFY(args.contains(QStringLiteral("--headless")));
    QVERIFY(args.contains(QStringLiteral("--norestore")));
    const int convert = args.indexOf(QStringLiteral("--convert-to"));
    QVERIFY(convert >= 0);
    // The format must directly follow its option. value() yields an empty string past the end, so
    // a missing argument fails the comparison instead of asserting.
    QCOMPARE(args.value(convert + 1), QStringLiteral("txt:Text (encoded):UTF8"));
    QCOMPARE(args.last(), QStringLiteral("/tmp/w x/in/d.doc"));
}

void TestWordProcessor::withoutLibreOfficeTheMessageNamesThePackage()
{
    const QByteArray path = qgetenv("PATH");
    // With only the fixture directory on PATH, no office program can be found there.
    qputenv("PATH", m_dir.path().toLocal8Bit());
    const auto result = WordProcessor::convertToText(source());
    // Restored before the checks, because a failing one returns at once and would leave later
    // tests with the changed PATH.
    qputenv("PATH", path);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, WordProcessor::notInstalledMessage());
    QVERIFY(result.error.contains(QStringLiteral("libreoffice-writer")));
}

void TestWordProcessor::missingFileSaysSo()
{
    requireOffice();
    const auto result = WordProcessor::convertToText(m_dir.filePath(QStringLiteral("fehlt.doc")));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("nicht vorhanden")), qPrintable(result.error));
}

void TestWordProcessor::convertsWordFormatsToText_data()
{
    QTest::addColumn<QString>("suffix");
    // The part before the first colon is the file extension, the rest the name of the export
    // filter.
    QTest::addColumn<QString>("filter");
    QTest::newRow(".doc") << "doc" << "doc:MS Word 97";
    QTest::newRow(".docx") << "docx" << "docx:MS Word 2007 XML";
    QTest::newRow(".odt") << "odt" << "odt:writer8";
}

void TestWordProcessor::convertsWordFormatsToText()
{
    requireOffice();
    QFETCH(QString, suffix);
    QFETCH(QString, filter);
    const QString document = m_dir.filePath(QStringLiteral("Brief.") + suffix);
    const auto made = WordProcessor::convert(source(), filter, document);
    QVERIFY2(made.ok, qPrintable(made.error));
    QVERIFY(QFileInfo(document).size() > 0);

    const auto result = WordProcessor::convertToText(document);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Trimming drops the line break at the end, which the source text has too; the break between
    // the two paragraphs must survive, as must the umlauts and the ß.
    QCOMPARE(result.text.trimmed(), QStringLiteral("Grüße aus Köln\nZweiter Absatz mit Straße"));
}

// LibreOffice takes a file in none of its formats for plain text, so that
// random bytes came back as a page of characters of every script.
void TestWordProcessor::whatYieldsNoTextIsRefused_data()
{
    QTest::addColumn<QString>("name");
    // "office:" and a filter: made from a text of blanks; "fifo": a named pipe
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QByteArray noise(4000, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(20270104);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    QTest::newRow("random bytes, .docx") << "kaputt.docx" << noise << "beschädigt";
    QTest::newRow("random bytes, .doc") << "kaputt.doc" << noise << "beschädigt";
    QTest::newRow("a few random bytes, .odt") << "kaputt.odt" << noise.left(12) << "beschädigt";
    QTest::newRow("an empty file") << "leer.docx" << QByteArray() << "keinen Text";
    // The prefix has seven characters, so mid(7) leaves "odt:writer8" as the filter for convert().
    QTest::newRow("a document of blanks") << "leer.odt" << QByteArray("office:odt:writer8") << "keinen Text";
    // Reading it would wait for a writer for ever.
    QTest::newRow("a pipe") << "pipe.docx" << QByteArray("fifo") << "keine gewöhnliche Datei";
}

void TestWordProcessor::whatYieldsNoTextIsRefused()
{
    requireOffice();
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(name);
    if (bytes == "fifo") {
        // mkfifo fails if the name exists already, so no other row may use it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (bytes.startsWith("office:")) {
        const QString blanks = m_dir.filePath(QStringLiteral("blanks.txt"));
        QFile file(blanks);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("  \n\n \n");
        // Closing flushes the blanks to disk before the converter reads the file; in the last
        // branch the end of the block does this.
        file.close();
        const auto made = WordProcessor::convert(blanks, QString::fromLatin1(bytes.mid(7)), path);
        QVERIFY2(made.ok, qPrintable(made.error));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // For the empty row, zero bytes written equals a size of zero, and an empty file remains.
        QCOMPARE(file.write(bytes), bytes.size());
    }
    const auto result = WordProcessor::convertToText(path);
    QVERIFY(!result.ok);
    QVERIFY(result.text.isEmpty());
    // The message must name the file as well as the reason, so that a user can tell which document
    // was refused.
    QVERIFY2(result.error.contains(path) && result.error.contains(reason), qPrintable(result.error));
}

void TestWordProcessor::overrunningTheTimeLimitIsStopped()
{
    requireOffice();
    QElapsedTimer clock;
    clock.start();
    const auto result = WordProcessor::convertToText(source(), 1);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("Sekunden")), qPrintable(result.error));
    // Measured in milliseconds around the whole call, so stopping the process counts towards the
    // ten seconds too.
    QVERIFY(clock.elapsed() < 10000);
}

void TestWordProcessor::jobConvertsOnAWorkerThread()
{
    requireOffice();
    WordProcessorJob job;
    // Connected before start(), so the signal can't be missed.
    QSignalSpy finished(&job, &WordProcessorJob::finished);
    job.start(source());
    QVERIFY(job.isRunning());
    // wait() runs an event loop, which lets signals from another thread arrive, and gives up after
    // two minutes.
    QVERIFY(finished.wait(120000));
    QVERIFY2(job.result().ok, qPrintable(job.result().error));
    QVERIFY(job.result().text.startsWith(QStringLiteral("Grüße aus Köln")));

    // Destroyed while LibreOffice runs: killed, and waited for.
    auto *running = new WordProcessorJob;
    running->start(source());
    QElapsedTimer clock;
    clock.start();
    delete running;
    QVERIFY(clock.elapsed() < 10000);
}

// Provides an application object without a GUI, so the test needs no display. The .moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestWordProcessor)
#include "tst_word_processor.moc"
