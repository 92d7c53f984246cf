// E-books when the e-book reader's plugin cannot be loaded: every book
// says so and gives no document.
#include "EpubBook.h"
#include "EpubReaderLoader.h"
#include "EpubWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

class TestEpubWithoutReader : public QObject
{
    Q_OBJECT
private slots:
    void aBookSaysTheReaderIsMissing_data();
    void aBookSaysTheReaderIsMissing();
};

void TestEpubWithoutReader::aBookSaysTheReaderIsMissing_data()
{
    QTest::addColumn<QByteArray>("pluginFile");   // null: none at all
    QTest::newRow("no plugin file") << QByteArray();
    QTest::newRow("a plugin file that is no library") << QByteArray("kein Programm");
}

// Sets up a program folder that has plugins but no usable reader, points the environment variable
// at it before the read, and opens a book. The package named by the container is not in the zip,
// yet the error must speak of the missing reader, not of an incomplete book.
void TestEpubWithoutReader::aBookSaysTheReaderIsMissing()
{
    QFETCH(QByteArray, pluginFile);
    QTemporaryDir app;
    QVERIFY(QDir(app.path()).mkpath(QStringLiteral("plugins")));
    if (!pluginFile.isNull()) {
        // The broken file gets the name the loader itself reports; under another name this row
        // would test the same as the one without a file.
        QFile broken(QDir(app.path()).filePath(QStringLiteral("plugins/") + EpubReaderLoader::fileName()));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(pluginFile);
    }
    // Neither beside this binary nor in the program's library folder.
    qputenv("VORLESA_APP_DIR", app.path().toLocal8Bit());

    const QString book = QDir(app.path()).filePath(QStringLiteral("buch.epub"));
    QVERIFY(EpubWriter::write(
        book, {{QStringLiteral("mimetype"), "application/epub+zip"},
               {QStringLiteral("META-INF/container.xml"),
                "<?xml version=\"1.0\"?><container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
                "<rootfiles><rootfile full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/>"
                "</rootfiles></container>"}}));
    const EpubBook::Result read = EpubBook::read(book);
    QVERIFY(!read.document);
    QCOMPARE(read.error, QStringLiteral("E-Books können nicht gelesen werden: Der E-Book-Leser des Programms "
                                        "konnte nicht geladen werden."));
}

// No document is made here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestEpubWithoutReader)
#include "tst_epub_without_reader.moc"
