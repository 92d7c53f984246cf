/*
 * Checks how plain text files are recognised, read and saved: the bytes decide encoding and line
 * ending, the loaded text has "\n" for its breaks, and saving in the reported format has to give
 * the same bytes back. Test content goes through write into a new temporary file, then through
 * DocumentFileLoader as text or as a document, or through PlainTextLoadJob in the background.
 * brokenPromise checks the whole circle for the table of encodings and for the corpus. Other tests
 * cover chunk borders, cancelling, unreadable paths, and texts a format refuses, for which
 * DocumentFileWriter changes the caller's format.
 */
#include "TextDocument.h"
#include "DocumentFileLoader.h"
#include "PlainTextLoadJob.h"
#include "DocumentFileWriter.h"
#include "LineBreakMarks.h"
#include "RichTextBox.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Encoding = DocumentFileLoader::Encoding;
using LineEnding = TextFileFormat::LineEnding;

namespace {

// A document's text with its paragraph breaks as "\n" and every other
// character as it is (toPlainText would turn no-break spaces into blanks).
QString rawText(const QTextDocument &document)
{
    return document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Saving in the format the loader reports gives the file's bytes back,
// both from the text and from the document the loader builds; empty when
// it does, else what went wrong.
QString brokenPromise(const QString &path, const QByteArray &bytes)
{
    const auto content = DocumentFileLoader::readPlainText(path);
    if (!content)
        return QStringLiteral("not read");
    // encode returns an optional. Compared with one that holds the bytes, a refusal counts as a
    // failure just as different bytes do.
    if (content->format().encode(content->text) != std::optional<QByteArray>(bytes))
        return QStringLiteral("the text saves other bytes");
    // The file is read a second time by the other entry point, so that text and document are two
    // results to hold against each other.
    const auto read = DocumentFileLoader::readDocument(path);
    if (!read.document)
        return QStringLiteral("no document");
    TextFileFormat format = read.format;
    const QString text = LineBreakMarks::plainText(*read.document, format);
    if (text != content->text || format != content->format())
        return QStringLiteral("the document differs from the text");
    if (format.encode(text) != std::optional<QByteArray>(bytes))
        return QStringLiteral("the document saves other bytes");
    return {};
}

} // namespace

class TestDocumentFileLoader : public QObject
{
    Q_OBJECT
private slots:
    void encodings_data();
    void encodings();
    // Qt Test looks for a slot's rows under its name with _data added. Handing on to
    // encodings_data runs the same rows through both ways of loading, so a new row there has to
    // hold for the text and for the document.
    void documentReadsLikeText_data() { encodings_data(); }
    void documentReadsLikeText();
    void crLfAcrossChunksIsOneBreak();
    void backgroundLoadHandsOverTheDocument();
    void cancelledBackgroundLoadGivesNothing();
    void unreadableFilesSayWhy();
    void encodeRefusesWhatWindows1252CannotHold();
    void saverFallsBackToUtf8RatherThanLoseCharacters();
    void multiByteCharacterAcrossChunks();
    void invalidUtf8LateInALargeFileFallsBack();
    void unreadableFileLeavesTheBoxAlone();
    void windows1252HighCharacters();
    void corpusFilesSaveAsTheyWere();
    void savedBytesReadBackAsTheirText();

private:
    QString write(const QByteArray &bytes);
    // Removes the folder and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestDocumentFileLoader::write(const QByteArray &bytes)
{
    // The counter gives f1.txt, f2.txt and so on, so a later call leaves earlier files alone. The
    // QFile is closed when the function returns, which puts the bytes on disk before the caller
    // uses the path.
    const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(++m_files));
    QFile file(path);
    // Ends the whole program: without its file a test would report a loader error that is none.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

void TestDocumentFileLoader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The two enums travel as int, which Qt Test can store and print without knowing the types.
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("lineEnding");

    const int lf = int(LineEnding::LF);
    const int crlf = int(LineEnding::CRLF);
    const QString umlauts = QStringLiteral("Grüße\nÄrger");
    QTest::newRow("UTF-8") << umlauts.toUtf8() << umlauts << int(Encoding::Utf8) << lf;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + umlauts.toUtf8() << umlauts
                                    << int(Encoding::Utf8Bom) << lf;
    QByteArray le("\xFF\xFE", 2);
    QByteArray be("\xFE\xFF", 2);
    // Splits each 16-bit unit by hand, so the expected bytes do not come from an encoder: "ü",
    // U+00FC, is FC 00 in little endian and 00 FC in big endian. The source has CRLF, while the
    // expected text has "\n".
    for (QChar c : QStringLiteral("Grüße\r\nÄrger")) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16LE") << le << umlauts << int(Encoding::Utf16LE) << crlf;
    QTest::newRow("UTF-16BE") << be << umlauts << int(Encoding::Utf16BE) << crlf;
    // The length is needed because the mark contains zero bytes. Without it the array would end
    // after FF FE, which is the UTF-16LE mark.
    QByteArray le32("\xFF\xFE\x00\x00", 4);
    // The characters here all lie below U+10000, so the upper two bytes of each UTF-32 unit are
    // zero.
    for (QChar c : umlauts)
        le32.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8)).append('\0').append('\0');
    QTest::newRow("UTF-32LE") << le32 << umlauts << int(Encoding::Utf32LE) << lf;
    // The literal is split after \xDF because a hex escape takes in all hex digits that follow,
    // and the "e" is one.
    QTest::newRow("Windows-1252") << QByteArray("Gr\xFC\xDF" "e \x80 \x93zitiert\x94\xA0!")
                                  << QStringLiteral("Grüße € “zitiert”\u00A0!") << int(Encoding::Windows1252) << lf;
    QTest::newRow("Windows line breaks") << QByteArray("eins\r\nzwei\r\n") << QStringLiteral("eins\nzwei\n")
                                         << int(Encoding::Utf8) << crlf;
    QTest::newRow("old Mac line breaks") << QByteArray("eins\rzwei") << QStringLiteral("eins\nzwei")
                                         << int(Encoding::Utf8) << int(LineEnding::CR);
    // C3 opens a two-byte sequence whose second byte is missing. The file is therefore not UTF-8,
    // and C3 reads as "Ã".
    QTest::newRow("truncated UTF-8 at the end") << QByteArray("abc\xC3") << QStringLiteral("abcÃ")
                                                << int(Encoding::Windows1252) << lf;
    // A mark the bytes do not live up to: every byte kept, the mark too.
    QTest::newRow("UTF-8 mark, invalid bytes") << QByteArray("\xEF\xBB\xBF" "a\xFF")
                                               << QStringLiteral("ï»¿aÿ") << int(Encoding::Windows1252) << lf;
    // Three bytes follow the mark, one unit and a half. UTF-16 is given up and the five bytes
    // become five characters, the zero byte among them.
    QTest::newRow("UTF-16 mark, odd length") << QByteArray("\xFF\xFE" "a\0b", 5) << QStringLiteral("ÿþa\0b")
                                             << int(Encoding::Windows1252) << lf;
    // A mark after the mark is the text's first character.
    QTest::newRow("UTF-8, two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << QStringLiteral("\uFEFFa")
                                      << int(Encoding::Utf8Bom) << lf;
    QTest::newRow("UTF-16LE, two marks") << QByteArray("\xFF\xFE\xFF\xFE" "a\0", 6) << QStringLiteral("\uFEFFa")
                                         << int(Encoding::Utf16LE) << lf;
    QTest::newRow("UTF-16BE, two marks") << QByteArray("\xFE\xFF\xFE\xFF\0a", 6) << QStringLiteral("\uFEFFa")
                                         << int(Encoding::Utf16BE) << lf;
    QTest::newRow("UTF-32BE, two marks") << QByteArray("\0\0\xFE\xFF\0\0\xFE\xFF\0\0\0a", 12)
                                         << QStringLiteral("\uFEFFa") << int(Encoding::Utf32BE) << lf;
    // UTF-32 holds no surrogates and nothing above U+10FFFF; the UTF-16LE
    // these bytes would also be has a lone surrogate.
    QTest::newRow("UTF-32 mark, surrogate") << QByteArray("\xFF\xFE\0\0\0\xD8\0\0", 8)
                                            << QString::fromLatin1("\xFF\xFE\0\0\0\xD8\0\0", 8)
                                            << int(Encoding::Windows1252) << lf;
    // After the mark, 41 00 00 DC is the UTF-32LE value 0xDC000041, far too large. As UTF-16LE the
    // same bytes end in DC00, a low surrogate with no high one before it, so one character per
    // byte is what remains.
    QTest::newRow("UTF-32 mark, beyond U+10FFFF") << QByteArray("\xFF\xFE\0\0A\0\0\xDC", 8)
                                                  << QString::fromLatin1("\xFF\xFE\0\0A\0\0\xDC", 8)
                                                  << int(Encoding::Windows1252) << lf;
    // The counterpart to the two rows above: 61 00 62 00 would be 0x00620061 in UTF-32LE, beyond
    // U+10FFFF, but as UTF-16LE the bytes are valid. The zeros after FF FE are then the character
    // U+0000.
    QTest::newRow("UTF-32LE mark, UTF-16LE text") << QByteArray("\xFF\xFE\0\0a\0b\0", 8)
                                                  << QString(QChar(0)) + QStringLiteral("ab") << int(Encoding::Utf16LE)
                                                  << lf;
    // The first unit after the big-endian mark is DC00, a low surrogate without its partner.
    QTest::newRow("UTF-16 mark, lone surrogate") << QByteArray("\xFE\xFF\xDC\0\0a", 6)
                                                 << QString::fromLatin1("\xFE\xFF\xDC\0\0a", 6)
                                                 << int(Encoding::Windows1252) << lf;
    // Mixed breaks each come back as they were; the separators Unicode has
    // are line breaks too.
    QTest::newRow("mixed breaks") << QByteArray("a\r\nb\nc\rd\r\n") << QStringLiteral("a\nb\nc\nd\n")
                                  << int(Encoding::Utf8) << crlf;
    // Nine bytes cannot be UTF-16, so the mark is read as two letters. One CRLF stands against two
    // LF and LF is reported, although CRLF comes first. The bytes must still come back exactly, so
    // the format has to carry more than this one line ending.
    QTest::newRow("Windows-1252 from \"þÿ\", mixed breaks") << QByteArray("\xFE\xFF" "a\r\nb\nc\n")
                                                            << QStringLiteral("þÿa\nb\nc\n")
                                                            << int(Encoding::Windows1252) << lf;
    // Four different breaks become "\n" in the text: U+2028, U+2029, U+FDD0 and the LF. Saving
    // must restore each as it was.
    QTest::newRow("Unicode separators") << QStringLiteral("a\u2028b\u2029c\uFDD0d\ne").toUtf8()
                                        << QStringLiteral("a\nb\nc\nd\ne") << int(Encoding::Utf8) << lf;
    // With neither CR nor LF in the file the reported ending is LF, yet the U+2029 has to be saved
    // as itself.
    QTest::newRow("paragraph separators only") << QStringLiteral("a\u2029b").toUtf8() << QStringLiteral("a\nb")
                                               << int(Encoding::Utf8) << lf;
    QByteArray binary;
    // 0x80 comes right after 0x7F, a continuation byte with nothing to continue, so these bytes
    // are not UTF-8.
    for (int b = 0; b < 256; ++b)
        binary.append(char(b));
    QString binaryText = TextFileFormat::fromWindows1252(binary);
    // CRLF is replaced before a lone CR, or a pair would turn into two breaks. In these bytes CR
    // is followed by 0x0E, so it is a break of its own.
    binaryText.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTest::newRow("binary") << binary << binaryText << int(Encoding::Windows1252) << lf;
    // An empty file offers no evidence, so UTF-8 with LF is the expected answer.
    QTest::newRow("empty") << QByteArray() << QString() << int(Encoding::Utf8) << lf;
}

void TestDocumentFileLoader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(int, lineEnding);
    const auto content = DocumentFileLoader::readPlainText(write(bytes));
    QVERIFY(content.has_value());
    QCOMPARE(content->text, text);
    QCOMPARE(int(content->encoding), encoding);
    QCOMPARE(int(content->lineEnding), lineEnding);
    // Saved in the format it came with, the text gives the file back.
    const auto saved = content->format().encode(content->text);
    QVERIFY(saved.has_value());
    QCOMPARE(*saved, bytes);
}

void TestDocumentFileLoader::documentReadsLikeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(int, lineEnding);
    const auto read = DocumentFileLoader::readDocument(write(bytes));
    QVERIFY(read.document);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(rawText(*read.document), text);
    QCOMPARE(int(read.format.encoding), encoding);
    QCOMPARE(int(read.format.lineEnding), lineEnding);
    // The document arrives with undo switched off. Whoever wants edits recorded has to enable it
    // after taking the document.
    QVERIFY(!read.document->isUndoRedoEnabled());
    // So does the document, saved as it came.
    const QString broken = brokenPromise(write(bytes), bytes);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

void TestDocumentFileLoader::crLfAcrossChunksIsOneBreak()
{
    // The loader reads 1 MiB at a time: the "\r" ends the first chunk.
    QByteArray bytes(1024 * 1024 - 1, 'x');
    // The CR is byte 1048576, the last of the first chunk, and the LF is the first of the second.
    bytes.append("\r\nende\r\n");
    const auto read = DocumentFileLoader::readDocument(write(bytes));
    QVERIFY(read.document);
    // The long line, "ende" and the empty block after the final break make three. Counting the
    // split pair as two breaks would make four.
    QCOMPARE(read.document->blockCount(), 3);
    QCOMPARE(read.document->lastBlock().previous().text(), QStringLiteral("ende"));
    QCOMPARE(int(read.format.lineEnding), int(LineEnding::CRLF));
}

void TestDocumentFileLoader::backgroundLoadHandsOverTheDocument()
{
    QByteArray bytes;
    // Six MiB are several chunks of reading, enough for more than one progress report.
    while (bytes.size() < 6 * 1024 * 1024)
        bytes.append("Grüße aus der Stadt\r\n");
    PlainTextLoadJob job;
    QList<int> percents;
    connect(&job, &PlainTextLoadJob::progress, this, [&percents](int p) { percents.append(p); });
    // The spy is set up before start, so the signal cannot be missed.
    QSignalSpy finished(&job, &PlainTextLoadJob::finished);
    job.start(write(bytes));
    // start returns while the load is still going on. The wait below runs the event loop until
    // finished arrives.
    QVERIFY(job.isRunning());
    QVERIFY(finished.wait(20000));
    QVERIFY(!job.isRunning());
    auto document = job.takeDocument();
    QVERIFY(document);
    // A QObject belongs to one thread, so the document has to be handed to the caller's thread
    // before it can be used here.
    QCOMPARE(document->thread(), QThread::currentThread());
    // Each line ends in CRLF, so an empty block follows the last one: blocks are breaks plus one.
    QCOMPARE(document->blockCount(), bytes.count("\r\n") + 1);
    QCOMPARE(int(job.format().lineEnding), int(LineEnding::CRLF));
    QVERIFY(percents.size() >= 2);
    QCOMPARE(percents.last(), 100);
}

void TestDocumentFileLoader::cancelledBackgroundLoadGivesNothing()
{
    PlainTextLoadJob job;
    QSignalSpy finished(&job, &PlainTextLoadJob::finished);
    // Large enough that the load is very likely still under way when cancel is called.
    job.start(write(QByteArray(20 * 1024 * 1024, 'x')));
    job.cancel();
    // finished is emitted after a cancel too, so a caller waiting for it does not hang.
    QVERIFY(finished.wait(20000));
    QVERIFY(!job.takeDocument());
    // No document together with an empty error is how a cancelled load differs from a failed one,
    // which would have a message to show.
    QVERIFY(job.error().isEmpty());

    // And one destroyed while it reads waits for its worker.
    auto *running = new PlainTextLoadJob;
    running->start(write(QByteArray(20 * 1024 * 1024, 'y')));
    // Nothing is compared after this: the test passes if the destructor neither crashes nor hangs.
    delete running;
}

void TestDocumentFileLoader::unreadableFilesSayWhy()
{
    QString error;
    QVERIFY(!DocumentFileLoader::readPlainText(m_dir.filePath(QStringLiteral("fehlt.txt")), &error));
    // Matches a part of the message, so the wording around it may change without breaking the
    // test.
    QVERIFY2(error.contains(QStringLiteral("nicht vorhanden")), qPrintable(error));
    QVERIFY(!DocumentFileLoader::readPlainText(m_dir.path(), &error));
    QVERIFY2(error.contains(QStringLiteral("Ordner")), qPrintable(error));
    const auto read = DocumentFileLoader::readDocument(m_dir.path());
    QVERIFY(!read.document);
    QVERIFY(read.error.contains(QStringLiteral("Ordner")));
    // A pipe is refused before it is opened: opening it would wait for a
    // writer.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(DocumentFileLoader::isSpecialFile(pipe));
    // A folder does not count as special: it is refused with a message of its own, the one checked
    // above.
    QVERIFY(!DocumentFileLoader::isSpecialFile(m_dir.path()));
    QVERIFY(!DocumentFileLoader::readPlainText(pipe, &error));
    QVERIFY2(error.contains(QStringLiteral("keine gewöhnliche Datei")), qPrintable(error));
    QVERIFY(DocumentFileLoader::readDocument(pipe).error.contains(QStringLiteral("keine gewöhnliche Datei")));
    // Loading rich text has to refuse the pipe as well, and with the same message.
    TextDocument document;
    QVERIFY(!document.loadRichText(pipe, &error));
    QVERIFY2(error.contains(QStringLiteral("keine gewöhnliche Datei")), qPrintable(error));
    QFile::remove(pipe);
    if (geteuid() != 0) { // root reads every file
        const QString locked = write("geheim");
        // Leaves the owner write access alone, so reading fails. Removing the file later is still
        // possible, since that depends on the folder's permissions.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        QVERIFY(!DocumentFileLoader::readPlainText(locked, &error));
        QVERIFY2(error.contains(QStringLiteral("Berechtigung")), qPrintable(error));
    }
}

void TestDocumentFileLoader::encodeRefusesWhatWindows1252CannotHold()
{
    const TextFileFormat cp1252{Encoding::Windows1252, LineEnding::CRLF};
    // "ß" and "€" are the single bytes DF and 80, and the "\n" of the text is written as CRLF.
    QCOMPARE(cp1252.encode(QStringLiteral("Maß €\nx")), std::optional<QByteArray>("Ma\xDF \x80\r\nx"));
    // A character outside the code page makes encode give nothing at all, rather than bytes with a
    // substitute in them.
    QVERIFY(!cp1252.encode(QStringLiteral("Pfeil →")).has_value());
    // A new document is UTF-8 without a mark, with the platform's breaks.
    const auto utf8 = TextFileFormat::newDocument().encode(QStringLiteral("→\r\nx\u2029y"));
    // The arrow is three bytes in UTF-8. CRLF and U+2029 come out as one LF each, because a new
    // document's format has no breaks of a loaded file to restore.
    QCOMPARE(utf8, std::optional<QByteArray>("\xE2\x86\x92\nx\ny"));
}

void TestDocumentFileLoader::multiByteCharacterAcrossChunks()
{
    // Every chunk boundary of a large file falls inside some "ü" when the
    // text is made of them at odd offsets.
    QString text = QStringLiteral("a");
    while (text.size() < 700 * 1024)
        text += QStringLiteral("ü€");
    const auto content = DocumentFileLoader::readPlainText(write(text.toUtf8()));
    QVERIFY(content.has_value());
    QCOMPARE(int(content->encoding), int(Encoding::Utf8));
    QVERIFY(content->text == text);
}

void TestDocumentFileLoader::invalidUtf8LateInALargeFileFallsBack()
{
    // Fills the first chunk completely with valid UTF-8, so the bad byte turns up after a whole
    // chunk has already been accepted.
    QByteArray bytes(1024 * 1024, 'x');
    bytes.append("\xE4"); // "ä" in Windows-1252, no valid UTF-8
    const auto content = DocumentFileLoader::readPlainText(write(bytes));
    QVERIFY(content.has_value());
    QCOMPARE(int(content->encoding), int(Encoding::Windows1252));
    // As many characters as bytes: the whole file was decoded anew, with nothing left over or
    // doubled from the attempt as UTF-8.
    QCOMPARE(content->text.size(), bytes.size());
    QCOMPARE(content->text.back(), QChar(0xE4));
}

void TestDocumentFileLoader::unreadableFileLeavesTheBoxAlone()
{
    RichTextBox box;
    box.setText(QStringLiteral("bleibt"));
    QVERIFY(!DocumentFileLoader::loadPlainText(m_dir.filePath(QStringLiteral("missing.txt")), &box));
    QVERIFY(!DocumentFileLoader::loadPlainText(m_dir.path(), &box)); // a folder
    QCOMPARE(box.Text(), QStringLiteral("bleibt"));

    TextFileFormat format;
    QVERIFY(DocumentFileLoader::loadPlainText(write("eins\r\nzwei"), &box, &format));
    // The box gives the break as CRLF here, whereas the loader's own text has "\n".
    QCOMPARE(box.Text(), QStringLiteral("eins\r\nzwei"));
    QCOMPARE(int(format.lineEnding), int(LineEnding::CRLF));
}

void TestDocumentFileLoader::windows1252HighCharacters()
{
    QByteArray all;
    // These 32 codes are where Windows-1252 departs from Latin-1, so they need a table. From 0xA0
    // up a byte equals its Unicode value, as the last check shows for both ends of that range.
    for (int b = 0x80; b < 0xA0; ++b)
        all.append(char(b));
    const QString text = DocumentFileLoader::fromWindows1252(all);
    QCOMPARE(text.size(), 32);
    QCOMPARE(text.at(0), QChar(0x20AC));  // €
    QCOMPARE(text.at(0x81 - 0x80), QChar(0x81)); // unassigned: kept
    QCOMPARE(text.at(0x9F - 0x80), QChar(0x178)); // Ÿ
    QCOMPARE(DocumentFileLoader::fromWindows1252("\xA0\xFF"), QStringLiteral("\u00A0ÿ"));
}

void TestDocumentFileLoader::saverFallsBackToUtf8RatherThanLoseCharacters()
{
    const QString path = write("Ma\xDF\r\n");
    auto content = DocumentFileLoader::readPlainText(path);
    QVERIFY(content);
    TextFileFormat format = content->format();
    // The format is passed as a variable because the writer may change it. "Maße" fits
    // Windows-1252, so it stays as it was.
    QVERIFY(DocumentFileWriter::writePlainText(path, content->text + QStringLiteral("Maße"), format));
    QCOMPARE(int(format.encoding), int(Encoding::Windows1252));
    QCOMPARE(DocumentFileLoader::readPlainText(path)->text, QStringLiteral("Maß\nMaße"));

    // The arrow does not fit. The file becomes UTF-8 and format is changed to say so, but the CRLF
    // line ending is kept.
    QVERIFY(DocumentFileWriter::writePlainText(path, QStringLiteral("Pfeil →\n"), format));
    QCOMPARE(int(format.encoding), int(Encoding::Utf8));
    QCOMPARE(int(format.lineEnding), int(LineEnding::CRLF));
    content = DocumentFileLoader::readPlainText(path);
    QCOMPARE(content->text, QStringLiteral("Pfeil →\n"));
    // Reading reports the very format the writer left behind, so the caller can go on saving with
    // it.
    QCOMPARE(content->format(), format);
}

// The fuzz target's seeds (fuzz/corpus/text_loader): each saves as it was read.
void TestDocumentFileLoader::corpusFilesSaveAsTheyWere()
{
    const QDir dir(QStringLiteral(VORLESA_TEXT_CORPUS));
    const QStringList files = dir.entryList(QDir::Files);
    // With an empty or missing folder the loop would check nothing and the test would pass.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString broken = brokenPromise(file.fileName(), file.readAll());
        QVERIFY2(broken.isEmpty(), qPrintable(name + QStringLiteral(": ") + broken));
    }
}

// Text saved in a file's format reads back as that text: where its bytes
// would pass for another encoding (a Windows-1252 text beginning with
// "þÿ" that is valid UTF-16, one that is valid UTF-8), the format refuses
// them and the file becomes UTF-8.
void TestDocumentFileLoader::savedBytesReadBackAsTheirText()
{
    const TextFileFormat cp1252{Encoding::Windows1252, LineEnding::CRLF};
    // In Windows-1252 the first is FE FF 61 62, which is also a UTF-16BE mark and U+6162; the
    // second is the same in little endian. The third begins with the UTF-8 mark EF BB BF. The last
    // is C3 A4, which is "ä" in UTF-8.
    const QStringList ambiguous{QStringLiteral("þÿab"), QStringLiteral("ÿþab"), QStringLiteral("ï»¿x"),
                                QStringLiteral("Ã¤")};
    for (const QString &text : ambiguous) {
        QVERIFY2(!cp1252.encode(text).has_value(), qPrintable(text));
        // A fresh copy for each text, since the writer changes the format it is given.
        TextFileFormat format = cp1252;
        const QString path = write({});
        QVERIFY(DocumentFileWriter::writePlainText(path, text, format));
        QCOMPARE(int(format.encoding), int(Encoding::Utf8));
        QCOMPARE(DocumentFileLoader::readPlainText(path)->text, text);
    }
    // A UTF-8 text that begins with U+FEFF needs a mark before it.
    TextFileFormat utf8 = TextFileFormat::newDocument();
    const QString path = write({});
    QVERIFY(DocumentFileWriter::writePlainText(path, QStringLiteral("\uFEFFa\nb"), utf8));
    // The writer adds the mark itself. Without it the leading EF BB BF would be taken for the
    // mark, and the text would lose its first character on reading.
    QCOMPARE(int(utf8.encoding), int(Encoding::Utf8Bom));
    QCOMPARE(DocumentFileLoader::readPlainText(path)->text, QStringLiteral("\uFEFFa\nb"));
    // ASCII alone reads as UTF-8 and is the same text: written as it is.
    QCOMPARE(cp1252.encode(QStringLiteral("abc")), std::optional<QByteArray>("abc"));
    // A UTF-16LE text that begins with U+0000 would pass for UTF-32LE.
    const TextFileFormat utf16{Encoding::Utf16LE, LineEnding::LF};
    // With the mark the bytes would be FF FE 00 00 61 00 00 00, a complete UTF-32LE file that
    // holds just "a". The final U+0000 is what fills the second unit of four bytes.
    QVERIFY(!utf16.encode(QString(QChar(0)) + QChar(u'a') + QChar(0)).has_value());
}

QTEST_MAIN(TestDocumentFileLoader)
#include "tst_document_file_loader.moc"
