/*
 * Writes small files byte for byte, loads them into a document window's text document, saves them
 * and compares the bytes on disk. Loading gives three things, namely text with plain line feeds,
 * an encoding and a line ending, and saving needs all three to rebuild the file. The window tests
 * build their own fixture and temporary folder, so what they share is the stored settings, cleared
 * before each test. The encoder and the printing are tested too, the encoder by direct calls
 * without a window.
 */
#include "TextDocument.h"
#include "DocumentFileLoader.h"
#include "DocumentFileWriter.h"
#include "DocumentWindowFixture.h"

#include <QPrinter>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QtTest>

using Encoding = TextFileFormat::Encoding;
using LineEnding = TextFileFormat::LineEnding;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison with the expected bytes and not as an error of its own.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// What the loader learns of a file travels with the document, and saving
// writes it back: a file read and saved unchanged keeps its bytes.
class TestDocumentFileFormat : public QObject
{
    Q_OBJECT
private slots:
    // The store is a file on disk and outlives the fixture, so settings left by one test would
    // otherwise reach the next window.
    void init() { DocumentWindowFixture::clearStore(); }

    void loadedFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::addColumn<QByteArray>("saved"); // empty: the bytes read
        // The euro sign lies outside Latin-1: it takes three bytes in UTF-8 and is the single byte
        // 0x80 in Windows-1252.
        const QString umlauts = QStringLiteral("Grüße\r\naus Köln\r\n€");
        // An encoder keeps state and writes its mark at the start of its output, before the first
        // text it encodes. A second row using the same encoder would get bytes without a mark.
        QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QStringEncoder be32(QStringConverter::Utf32BE, QStringConverter::Flag::WriteBom);
        QTest::newRow("UTF-8, CRLF") << umlauts.toUtf8() << int(Encoding::Utf8) << int(LineEnding::CRLF) << QByteArray();
        // The literal is split after the mark because the "e" of "eins" is a hex digit and would
        // be taken into the escape before it.
        QTest::newRow("UTF-8 with BOM, LF") << QByteArray("\xEF\xBB\xBF" "eins\nzwei\n") << int(Encoding::Utf8Bom)
                                            << int(LineEnding::LF) << QByteArray();
        // 0xFC cannot occur in UTF-8, so these bytes have to be read as a single-byte encoding.
        QTest::newRow("Windows-1252, CRLF") << QByteArray("Gr\xFC\xDF" "e\r\n\x80 5\r\n") << int(Encoding::Windows1252)
                                            << int(LineEnding::CRLF) << QByteArray();
        QTest::newRow("old Mac, CR") << QByteArray("eins\rzwei\rdrei") << int(Encoding::Utf8) << int(LineEnding::CR) << QByteArray();
        QTest::newRow("UTF-16LE, CRLF") << QByteArray(le.encode(umlauts)) << int(Encoding::Utf16LE)
                                        << int(LineEnding::CRLF) << QByteArray();
        QTest::newRow("UTF-32BE, LF") << QByteArray(be32.encode(QStringLiteral("a\nb"))) << int(Encoding::Utf32BE)
                                      << int(LineEnding::LF) << QByteArray();
        // With no break to count, the format still has to name a kind, and that is the line feed.
        QTest::newRow("no line break") << QByteArray("eine Zeile") << int(Encoding::Utf8) << int(LineEnding::LF) << QByteArray();
        // Mixed breaks are kept, each as it was; the format names the kind most are.
        QTest::newRow("mostly CRLF") << QByteArray("a\r\nb\r\nc\nd") << int(Encoding::Utf8) << int(LineEnding::CRLF)
                                     << QByteArray();
        // The first two bytes are also the UTF-16BE mark, but seven bytes follow, which is no
        // whole number of UTF-16 units. One CRLF stands against two line feeds, so the format
        // names LF while the CRLF itself is kept.
        QTest::newRow("Windows-1252 from \"þÿ\", mixed") << QByteArray("\xFE\xFF" "a\r\nb\nc\n")
                                                         << int(Encoding::Windows1252) << int(LineEnding::LF)
                                                         << QByteArray();
        // QTextDocument turns U+2028 and U+2029 into line feeds in its plain text and uses U+FFFC
        // for embedded objects. A save that took the plain text as it stands would change this
        // file.
        QTest::newRow("separators, U+FFFC") << QStringLiteral("a\u2028b\uFFFC\u2029c\nd").toUtf8() << int(Encoding::Utf8)
                                            << int(LineEnding::LF) << QByteArray();
        // The first mark belongs to the encoding, the second is a character of the text. Dropping
        // both on loading would make the saved file three bytes shorter.
        QTest::newRow("UTF-8, two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a\n") << int(Encoding::Utf8Bom)
                                          << int(LineEnding::LF) << QByteArray();
    }
    void loadedFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("text.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffered bytes, and the loader opens the path by itself.
        file.close();

        const auto content = DocumentFileLoader::readPlainText(path);
        QVERIFY(content);
        QCOMPARE(int(content->encoding), encoding);
        QCOMPARE(int(content->lineEnding), lineEnding);
        // In memory a break is a bare line feed whatever the file had, so the kinds of break have
        // to be remembered apart from the text.
        QVERIFY(!content->text.contains(QLatin1Char('\r')));

        // Through the document window: loaded, saved unchanged, the same bytes.
        DocumentWindowFixture fixture;
        frmDocument *doc = fixture.open();
        QVERIFY(doc->textDocument().loadPlainText(path));
        QCOMPARE(doc->windowTitle(), path);
        QVERIFY(doc->textDocument().hasFile());
        QCOMPARE(int(doc->textDocument().format().encoding), encoding);
        QCOMPARE(int(doc->textDocument().format().lineEnding), lineEnding);
        const QString copy = dir.filePath(QStringLiteral("copy.txt"));
        QVERIFY(doc->textDocument().saveAs(copy));
        QCOMPARE(readBytes(copy), saved.isEmpty() ? bytes : saved);
        // Saving under a new name moves the document to that file, and a later save() goes there.
        QCOMPARE(doc->textDocument().path(), copy);
    }

    // Lines of a file that mixes breaks keep theirs while the text is
    // edited; new lines take the kind most breaks are.
    void editedLinesKeepTheirBreaks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gemischt.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two CRLF against one LF make CRLF the kind that new lines get.
        file.write("eins\r\nzwei\ndrei\r\nvier");
        file.close();
        DocumentWindowFixture fixture;
        frmDocument *doc = fixture.open();
        QVERIFY(doc->textDocument().loadPlainText(path));
        // A new cursor stands at position 0, so the inserted line comes before "eins". Afterwards
        // the cursor is at the start of "eins", and one step down leads to "zwei", the line that
        // ends in a bare line feed.
        QTextCursor cursor(doc->rtfText()->document());
        cursor.insertText(QStringLiteral("null\n"));
        cursor.movePosition(QTextCursor::Down);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral("!"));
        QVERIFY(doc->textDocument().save());
        // The new line got CRLF, and "zwei!" kept its LF although its text changed.
        QCOMPARE(readBytes(path), QByteArray("null\r\neins\r\nzwei!\ndrei\r\nvier"));
        // Reopened, the file is what was saved.
        QVERIFY(doc->textDocument().loadPlainText(path));
        // Saved under another name so that the comparison has two files; saving over the same path
        // would compare the file with itself.
        QVERIFY(doc->textDocument().saveAs(dir.filePath(QStringLiteral("kopie.txt"))));
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("kopie.txt"))), readBytes(path));
    }

    void saveClearsTheMarkAndKeepsTheOldFileOnFailure()
    {
        QTemporaryDir dir;
        DocumentWindowFixture fixture;
        frmDocument *doc = fixture.open();
        QVERIFY(!doc->textDocument().hasFile());
        QString error;
        // Without a file there is no path to write to, so save() refuses and fills in the reason;
        // saveAs() has to come first.
        QVERIFY(!doc->textDocument().save(&error));
        QVERIFY(!error.isEmpty());

        doc->rtfText()->setText(QStringLiteral("neu\ngeschrieben"));
        // Slot 1 is the tag that open() gives by default.
        QVERIFY(fixture.host.marks.DocumentChanged(1));
        const QString path = dir.filePath(QStringLiteral("neu.txt"));
        QVERIFY(doc->textDocument().saveAs(path));
        QVERIFY(!fixture.host.marks.DocumentChanged(1));
        // A document without a file of its own is written as UTF-8 with line feeds.
        QCOMPARE(readBytes(path), QByteArray("neu\ngeschrieben"));

        doc->rtfText()->setText(QStringLiteral("zweite Fassung"));
        QVERIFY(doc->textDocument().save());
        QCOMPARE(readBytes(path), QByteArray("zweite Fassung"));

        // Into a folder that does not exist: refused, with the reason.
        error.clear();
        QVERIFY(!doc->textDocument().saveAs(dir.filePath(QStringLiteral("fehlt/neu.txt")), &error));
        QVERIFY(!error.isEmpty());
        // The refused path is not taken over, so the document still belongs to the file it had
        // before.
        QCOMPARE(doc->textDocument().path(), path);
    }

    // Text Windows-1252 cannot hold is not lost: the file becomes UTF-8.
    void unrepresentableTextFallsBackToUtf8()
    {
        // encode() takes the format by reference and may change it, so the variable carries the
        // result of one call into the next.
        TextFileFormat format{Encoding::Windows1252, LineEnding::CRLF};
        QCOMPARE(DocumentFileWriter::encode(QStringLiteral("Grüße\n"), format), QByteArray("Gr\xFC\xDF" "e\r\n"));
        QCOMPARE(format.encoding, Encoding::Windows1252);
        const QString greek = QStringLiteral("Grüße αβγ\n");
        // The Greek letters force UTF-8, but the line ending of the format still applies: "\n" is
        // written as "\r\n".
        QCOMPARE(DocumentFileWriter::encode(greek, format), QStringLiteral("Grüße αβγ\r\n").toUtf8());
        QCOMPARE(format.encoding, Encoding::Utf8);
        // Every Windows-1252 byte the loader reads is written back as itself.
        QByteArray all;
        // Leaves out 0 and the two break characters, which makes 253 bytes. Among them are 0x81,
        // 0x8D, 0x8F, 0x90 and 0x9D, to which Windows-1252 assigns no printable character; they
        // have to survive as well.
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all.append(char(b));
        QByteArray back;
        QVERIFY(DocumentFileWriter::toWindows1252(DocumentFileLoader::fromWindows1252(all), &back));
        QCOMPARE(back, all);
    }

    void windowOperations()
    {
        DocumentWindowFixture fixture;
        frmDocument *doc = fixture.open();
        doc->rtfText()->setText(QStringLiteral("eins\nzwei\ndrei"));
        doc->placeCaretAtStart();
        QCOMPARE(doc->currentLine(), std::optional<int>(1));
        QVERIFY(!doc->hasSelection());
        // Positions count a break as two characters: 4 + 2 + 4 + 2 = 12. In the QTextDocument,
        // where a break is one character, the same place is 10.
        doc->rtfText()->setSelStart(12); // "drei", after two "\r\n"
        doc->rtfText()->setSelLength(2);
        QCOMPARE(doc->currentLine(), std::optional<int>(3));
        QVERIFY(doc->hasSelection());

        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("druck.pdf")));
        doc->textDocument().print(&printer);
        // The printer writes a PDF file into the temporary folder, so no real printer is needed,
        // and the file's signature shows that something was printed.
        QVERIFY(readBytes(printer.outputFileName()).startsWith("%PDF"));
    }
};

QTEST_MAIN(TestDocumentFileFormat)
#include "tst_document_file_format.moc"
