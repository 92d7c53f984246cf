#include "DocumentFileLoader.h"
#include "RichTextBox.h"

#include <QtTest>

using Encoding = DocumentFileLoader::Encoding;

class TestDocumentFileLoader : public QObject
{
    Q_OBJECT
private slots:
    void kindByTheLastThreeCharacters_data();
    void kindByTheLastThreeCharacters();
    void encodings_data();
    void encodings();
    void multiByteCharacterAcrossChunks();
    void invalidUtf8LateInALargeFileFallsBack();
    void unreadableFileLeavesTheBoxAlone();
    void windows1252HighCharacters();

private:
    QString write(const QByteArray &bytes);
    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestDocumentFileLoader::write(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

void TestDocumentFileLoader::kindByTheLastThreeCharacters_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    const int rtf = int(DocumentFileLoader::Kind::RichText);
    const int doc = int(DocumentFileLoader::Kind::WordDocument);
    const int plain = int(DocumentFileLoader::Kind::PlainText);
    QTest::newRow(".RTF") << "/a/B.RTF" << rtf;
    QTest::newRow(".rtf") << "/a/b.rtf" << rtf;
    QTest::newRow("xrtf") << "/a/bxrtf" << rtf;
    QTest::newRow(".Doc") << "/a/b.Doc" << doc;
    QTest::newRow(".docx") << "/a/b.docx" << plain;
    QTest::newRow(".htm") << "/a/b.htm" << plain;
    QTest::newRow(".csv") << "/a/b.csv" << plain;
    QTest::newRow("no extension") << "/a/readme" << plain;
    QTest::newRow("short") << "rt" << plain;
}

void TestDocumentFileLoader::kindByTheLastThreeCharacters()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(int(DocumentFileLoader::kindOf(path)), kind);
}

void TestDocumentFileLoader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");

    const QString umlauts = QStringLiteral("Grüße\nÄrger");
    QTest::newRow("UTF-8") << umlauts.toUtf8() << umlauts << int(Encoding::Utf8);
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + umlauts.toUtf8() << umlauts
                                    << int(Encoding::Utf8Bom);
    QByteArray le("\xFF\xFE", 2);
    QByteArray be("\xFE\xFF", 2);
    for (QChar c : umlauts) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16LE") << le << umlauts << int(Encoding::Utf16LE);
    QTest::newRow("UTF-16BE") << be << umlauts << int(Encoding::Utf16BE);
    QByteArray le32("\xFF\xFE\x00\x00", 4);
    for (QChar c : umlauts)
        le32.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8)).append('\0').append('\0');
    QTest::newRow("UTF-32LE") << le32 << umlauts << int(Encoding::Utf32LE);
    QTest::newRow("Windows-1252") << QByteArray("Gr\xFC\xDF" "e \x80 \x93zitiert\x94")
                                  << QStringLiteral("Grüße € “zitiert”") << int(Encoding::Windows1252);
    QTest::newRow("Windows line breaks") << QByteArray("eins\r\nzwei\r\n") << QStringLiteral("eins\nzwei\n")
                                         << int(Encoding::Utf8);
    QTest::newRow("old Mac line breaks") << QByteArray("eins\rzwei") << QStringLiteral("eins\nzwei")
                                         << int(Encoding::Utf8);
    QTest::newRow("truncated UTF-8 at the end") << QByteArray("abc\xC3") << QStringLiteral("abcÃ")
                                                << int(Encoding::Windows1252);
    QTest::newRow("empty") << QByteArray() << QString() << int(Encoding::Utf8);
}

void TestDocumentFileLoader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    const auto content = DocumentFileLoader::readPlainText(write(bytes));
    QVERIFY(content.has_value());
    QCOMPARE(content->text, text);
    QCOMPARE(int(content->encoding), encoding);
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
    QByteArray bytes(1024 * 1024, 'x');
    bytes.append("\xE4"); // "ä" in Windows-1252, no valid UTF-8
    const auto content = DocumentFileLoader::readPlainText(write(bytes));
    QVERIFY(content.has_value());
    QCOMPARE(int(content->encoding), int(Encoding::Windows1252));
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

    QVERIFY(DocumentFileLoader::loadPlainText(write("eins\r\nzwei"), &box));
    QCOMPARE(box.Text(), QStringLiteral("eins\r\nzwei"));
}

void TestDocumentFileLoader::windows1252HighCharacters()
{
    QByteArray all;
    for (int b = 0x80; b < 0xA0; ++b)
        all.append(char(b));
    const QString text = DocumentFileLoader::fromWindows1252(all);
    QCOMPARE(text.size(), 32);
    QCOMPARE(text.at(0), QChar(0x20AC));  // €
    QCOMPARE(text.at(0x81 - 0x80), QChar(0x81)); // unassigned: kept
    QCOMPARE(text.at(0x9F - 0x80), QChar(0x178)); // Ÿ
    QCOMPARE(DocumentFileLoader::fromWindows1252("\xA0\xFF"), QStringLiteral("\u00A0ÿ"));
}

QTEST_MAIN(TestDocumentFileLoader)
#include "tst_document_file_loader.moc"
