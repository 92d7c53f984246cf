/*
 * Writes small e-books as zip archives and checks what EpubBook::read makes of them: one document
 * with the chapters in reading order, or no document and a reason. twoChapters gives the parts of
 * a sound book, the table functions change, remove or add parts, write packs them into a new file,
 * and the test reads that file back. Parts are addressed by their place in the list: 0 mimetype, 1
 * container, 2 package, 3 first chapter, 4 second chapter. The tables rely on that order, so a
 * further part belongs at the end.
 */
#include "EpubBook.h"
#include "EpubWriter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using EpubWriter::Entries;

// Lets a test table hold Entries as a column; it has to stand outside a namespace.
Q_DECLARE_METATYPE(EpubWriter::Entries)

class TestEpubBook : public QObject
{
    Q_OBJECT
private slots:
    void readsTheSpineInOrder_data();
    void readsTheSpineInOrder();
    void keepsHeadingsBoldAndItalicOnly();
    void badInputSaysWhyAndGivesNoText_data();
    void badInputSaysWhyAndGivesNoText();

private:
    // A new number for each call keeps one row from reading another's book, and the files go with
    // m_dir. A failed write ends the program through qFatal, because QVERIFY returns without a
    // value and cannot be used in a function that returns a path.
    QString write(const Entries &entries)
    {
        const QString path = m_dir.filePath(QStringLiteral("buch%1.epub").arg(++m_count));
        if (!EpubWriter::write(path, entries))
            qFatal("cannot write the e-book");
        return path;
    }
    QTemporaryDir m_dir;
    int m_count = 0;
};

namespace {

// Two chapters listed in the manifest the other way round from the spine.
Entries twoChapters(int version, const QString &folder = QStringLiteral("OEBPS"))
{
    // Zip names need the full path, while the hrefs in the package are relative to its folder. An
    // empty folder puts the package at the root, without a leading slash.
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    // Several details must leave no trace in the result: #anfang, which is no part of the zip
    // name, the picture, the class, the colour and the link. The words style="frei" are ordinary
    // text and must stay.
    Entries entries{
        {QStringLiteral("mimetype"), "application/epub+zip"},
        {QStringLiteral("META-INF/container.xml"), EpubWriter::container(prefix + QStringLiteral("content.opf"))},
        {prefix + QStringLiteral("content.opf"),
         EpubWriter::package({{QStringLiteral("c2"), QStringLiteral("text/zwei.xhtml")},
                              {QStringLiteral("c1"), QStringLiteral("text/eins.xhtml#anfang")}},
                             {QStringLiteral("c1"), QStringLiteral("c2")}, version)},
        {prefix + QStringLiteral("text/eins.xhtml"),
         EpubWriter::chapter(QStringLiteral("<h1>Erstes Kapitel</h1><p>Der Anfang mit <b>fettem</b> und "
                                            "<i>kursivem</i> Text.</p><p><img src=\"../bild.png\"/>Nach dem Bild.</p>"))},
        {prefix + QStringLiteral("text/zwei.xhtml"),
         EpubWriter::chapter(QStringLiteral("<h2 class=\"x\">Zweites Kapitel</h2>"
                                            "<p style=\"color: blue\">Grüße zum <a href=\"eins.xhtml\">Schluss</a>.</p>"
                                            "<p>Sie schrieb: style=\"frei\".</p>"))},
    };
    return entries;
}

// One line for each block: the first chapter gives blocks 0 to 2, block 3 is the empty one between
// the chapters, and the second gives 4 to 6.
const QString TwoChaptersText = QStringLiteral("Erstes Kapitel\nDer Anfang mit fettem und kursivem Text.\nNach dem Bild.\n"
                                               "\nZweites Kapitel\nGrüße zum Schluss.\nSie schrieb: style=\"frei\".");

} // namespace

void TestEpubBook::readsTheSpineInOrder_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::newRow("EPUB 3") << twoChapters(3);
    QTest::newRow("EPUB 2") << twoChapters(2);
    QTest::newRow("package at the root") << twoChapters(3, QString());
    Entries utf16 = twoChapters(3);
    {
        const QString chapter = QString::fromUtf8(utf16[4].second);
        // The mark FF FE announces little-endian UTF-16. The units follow as the machine holds
        // them, two bytes each, which fits the mark on a little-endian machine.
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char *>(chapter.utf16()), chapter.size() * 2);
        utf16[4].second = bytes;
    }
    QTest::newRow("a chapter in UTF-16") << utf16;
    // Read by Qt's HTML import, which knows more than XML.
    Entries html = twoChapters(3);
    // The paragraphs are not closed, so an XML parser refuses this chapter; the text expected is
    // still the same as for the sound one.
    html[4].second = EpubWriter::chapter(QStringLiteral("<h2>Zweites Kapitel</h2><p>Grüße zum Schluss.<p>Sie schrieb: "
                                                        "style=\"frei\"."));
    QTest::newRow("a chapter in HTML, not XML") << html;
    Entries fonts = twoChapters(3);
    // Encryption listed for a font alone must not stop the book from being read. The "DRM:
    // encrypted chapters" row further down names a chapter in the same kind of file and is
    // refused.
    fonts.append({QStringLiteral("META-INF/encryption.xml"),
                  "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                  "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
                  "<enc:EncryptionMethod Algorithm=\"http://www.idpf.org/2008/embedding\"/>"
                  "<enc:CipherData><enc:CipherReference URI=\"OEBPS/fonts/schrift.otf\"/></enc:CipherData>"
                  "</enc:EncryptedData></encryption>"});
    QTest::newRow("only fonts obfuscated") << fonts;
}

void TestEpubBook::readsTheSpineInOrder()
{
    QFETCH(Entries, entries);
    const auto result = EpubBook::read(write(entries));
    QVERIFY2(result.document, qPrintable(result.error));
    QCOMPARE(result.document->toPlainText(), TwoChaptersText);
}

// Bold and italic words are gathered from block 1 only, the first paragraph. A fragment is a run
// of characters in one format, so each list must hold one whole word. The second pass goes through
// all blocks, headings included, and looks for formats that must be absent.
void TestEpubBook::keepsHeadingsBoldAndItalicOnly()
{
    const auto result = EpubBook::read(write(twoChapters(3)));
    QVERIFY2(result.document, qPrintable(result.error));
    QTextBlock heading = result.document->begin();
    QCOMPARE(heading.blockFormat().headingLevel(), 1);
    QCOMPARE(result.document->findBlockByNumber(3).blockFormat().headingLevel(), 0);   // the blank line
    QCOMPARE(result.document->findBlockByNumber(4).blockFormat().headingLevel(), 2);
    QTextBlock paragraph = heading.next();
    QStringList bold, italic;
    for (auto it = paragraph.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.fontWeight() >= QFont::Bold)
            bold << it.fragment().text();
        if (format.fontItalic())
            italic << it.fragment().text();
    }
    // The chapters' style sheets, styles and links are left out.
    for (QTextBlock block = result.document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QVERIFY2(!format.hasProperty(QTextFormat::ForegroundBrush), qPrintable(it.fragment().text()));
            QVERIFY(!format.hasProperty(QTextFormat::FontFamilies));
            QVERIFY(!format.isAnchor());
        }
    }
    QCOMPARE(bold, QStringList{QStringLiteral("fettem")});
    QCOMPARE(italic, QStringList{QStringLiteral("kursivem")});
    // toRawText keeps the placeholder character that a picture would leave, so this shows that the
    // img is gone.
    QVERIFY(!result.document->toRawText().contains(QChar::ObjectReplacementCharacter));
}

void TestEpubBook::badInputSaysWhyAndGivesNoText_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("entryLimit");
    QTest::addColumn<qint64>("totalLimit");
    const qint64 entryLimit = EpubBook::Limits().entryBytes;
    const qint64 totalLimit = EpubBook::Limits().totalBytes;
    const QString outside = QStringLiteral("außerhalb des Buches");
    const QString drm = QStringLiteral("Dieses Buch ist verschlüsselt (DRM) und kann nicht gelesen werden.");

    // This and withEntry start from a fresh copy of the sound book, so a row has a single defect
    // and its message can be put down to that. The number is the place in the list of twoChapters.
    auto replaced = [](int at, const QByteArray &bytes) {
        Entries entries = twoChapters(3);
        entries[at].second = bytes;
        return entries;
    };
    auto withEntry = [](const QString &name, const QByteArray &bytes) {
        Entries entries = twoChapters(3);
        entries.append({name, bytes});
        return entries;
    };
    auto withPackage = [&](const QString &href) {
        return replaced(2, EpubWriter::package({{QStringLiteral("c1"), href}}, {QStringLiteral("c1")}));
    };

    // Not a zip at all: written as a plain file below.
    QTest::newRow("not a zip") << Entries{} << QStringLiteral("kein ZIP-Archiv") << entryLimit << totalLimit;
    Entries noContainer = twoChapters(3);
    noContainer.removeAt(1);
    QTest::newRow("no container") << noContainer << QStringLiteral("META-INF/container.xml fehlt") << entryLimit << totalLimit;
    QTest::newRow("container without package")
        << replaced(1, "<container><rootfiles/></container>") << QStringLiteral("nennt keine Paketdatei") << entryLimit
        << totalLimit;
    QTest::newRow("package missing") << replaced(1, EpubWriter::container(QStringLiteral("OEBPS/fehlt.opf")))
                                     << QStringLiteral("unvollständig: „OEBPS/fehlt.opf“ fehlt") << entryLimit << totalLimit;
    Entries missingChapter = twoChapters(3);
    missingChapter.removeLast();
    QTest::newRow("spine item missing from the zip")
        << missingChapter << QStringLiteral("unvollständig: „OEBPS/text/zwei.xhtml“ fehlt") << entryLimit << totalLimit;
    QTest::newRow("spine item missing from the manifest")
        << replaced(2, EpubWriter::package({}, {QStringLiteral("c9")})) << QStringLiteral("das Kapitel „c9“ fehlt")
        << entryLimit << totalLimit;
    QTest::newRow("no spine") << replaced(2, EpubWriter::package({}, {})) << QStringLiteral("keine Kapitel") << entryLimit
                              << totalLimit;
    // The package lies in OEBPS, so the first ".." leads to the root of the book and only the
    // second leaves it. For the package itself one is enough, because the container's path starts
    // at the root.
    QTest::newRow("href climbs out") << withPackage(QStringLiteral("../../etc/passwd")) << outside << entryLimit << totalLimit;
    QTest::newRow("href absolute") << withPackage(QStringLiteral("/etc/passwd")) << outside << entryLimit << totalLimit;
    QTest::newRow("href with a scheme") << withPackage(QStringLiteral("file:///etc/passwd")) << outside << entryLimit
                                        << totalLimit;
    QTest::newRow("package climbs out") << replaced(1, EpubWriter::container(QStringLiteral("../content.opf"))) << outside
                                        << entryLimit << totalLimit;
    // No other part refers to this entry; its name alone is enough to refuse the whole book.
    QTest::newRow("entry named outside") << withEntry(QStringLiteral("../../boese.txt"), "x") << outside << entryLimit
                                         << totalLimit;
    QTest::newRow("DRM: encrypted chapters")
        << withEntry(QStringLiteral("META-INF/encryption.xml"),
                     "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                     "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
                     "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/>"
                     "<enc:CipherData><enc:CipherReference URI=\"OEBPS/text/eins.xhtml\"/></enc:CipherData>"
                     "</enc:EncryptedData></encryption>")
        << drm << entryLimit << totalLimit;
    QTest::newRow("DRM: rights") << withEntry(QStringLiteral("META-INF/rights.xml"), "<rights/>") << drm << entryLimit
                                 << totalLimit;
    // Zip bombs, with small limits: a chapter larger than one entry may be,
    // and chapters that are each small enough but too much together.
    const QByteArray zeros = EpubWriter::chapter(QString(QLatin1Char(' ')).repeated(300000));
    QTest::newRow("entry too large") << replaced(3, zeros) << QStringLiteral("zu groß") << qint64(200000) << totalLimit;
    Entries many = twoChapters(3);
    many[2].second = EpubWriter::package({{QStringLiteral("a"), QStringLiteral("a.xhtml")},
                                          {QStringLiteral("b"), QStringLiteral("b.xhtml")},
                                          {QStringLiteral("c"), QStringLiteral("c.xhtml")}},
                                         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (const char *name : {"OEBPS/a.xhtml", "OEBPS/b.xhtml", "OEBPS/c.xhtml"})
        many.append({QString::fromLatin1(name), zeros});
    QTest::newRow("book too large") << many << QStringLiteral("zu groß") << qint64(400000) << qint64(700000);
}

void TestEpubBook::badInputSaysWhyAndGivesNoText()
{
    QFETCH(Entries, entries);
    QFETCH(QString, message);
    QFETCH(qint64, entryLimit);
    QFETCH(qint64, totalLimit);
    QString path;
    // An empty list stands for the row that is no zip, which needs a plain file in place of what
    // write makes.
    if (entries.isEmpty()) {
        path = m_dir.filePath(QStringLiteral("text.epub"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Kein Buch, nur Text.\n");
    } else {
        path = write(entries);
    }
    EpubBook::Limits limits;
    limits.entryBytes = entryLimit;
    limits.totalBytes = totalLimit;
    const auto result = EpubBook::read(path, limits);
    // A refusal must not hand back a partly read book. The table holds only a piece of the
    // message, so contains is used, and a mismatch prints the full error.
    QVERIFY(!result.document);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
}

QTEST_MAIN(TestEpubBook)
#include "tst_epub_book.moc"
