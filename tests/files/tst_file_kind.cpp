/*
 * Table-driven checks of ofFile, savesAsRichText, savesAsRichTextOnSaveAs and
 * readsClipboardUnchanged in FileKind. Each _data slot fills the rows, and QtTest calls the slot
 * of the same base name once for each of them. The test creates none of the files it names: the
 * paths are plain strings.
 */
#include "FileKind.h"

#include <QtTest>

// What a file is taken for by its name, for opening, saving and the web
// view: the last three characters for rich text and word-processor files,
// the ending for the rest, never the case.
class TestFileKind : public QObject
{
    Q_OBJECT
private slots:
    void opening_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        // The kinds travel as int, which QtTest's columns and QCOMPARE take without the enum being
        // registered as a metatype.
        const int rtf = int(FileKind::Kind::RichText);
        const int doc = int(FileKind::Kind::WordDocument);
        const int plain = int(FileKind::Kind::PlainText);
        const int page = int(FileKind::Kind::WebPage);
        const int pdf = int(FileKind::Kind::Pdf);
        const int book = int(FileKind::Kind::EBook);
        QTest::newRow(".RTF") << "/a/B.RTF" << rtf;
        QTest::newRow(".rtf") << "/a/b.rtf" << rtf;
        // No dot is needed here, as "rtf" in the last three characters is enough. The "bepub" row
        // below shows the other rule, where the dot counts.
        QTest::newRow("xrtf") << "/a/bxrtf" << rtf;
        QTest::newRow(".Doc") << "/a/b.Doc" << doc;
        // The last three characters are "ocx", so a comparison with "doc" alone would miss this
        // name.
        QTest::newRow(".docx") << "/a/b.docx" << doc;
        QTest::newRow(".ODT") << "/a/b.ODT" << doc;
        // The end of the whole path decides, here "dme"; the folder's ending does not count.
        QTest::newRow("odt as a folder's name") << "/a/b.odt/readme" << plain;
        QTest::newRow(".htm") << "/a/b.htm" << page;
        QTest::newRow(".HTML") << "/a/b.HTML" << page;
        QTest::newRow(".PDF") << "/a/b.PDF" << pdf;
        QTest::newRow(".EPUB") << "/a/b.EPUB" << book;
        QTest::newRow("epub without its dot") << "/a/bepub" << plain;
        QTest::newRow(".csv") << "/a/b.csv" << plain;
        QTest::newRow("no extension") << "/a/readme" << plain;
        // Shorter than the three characters looked at, and still a valid question with plain text
        // as its answer.
        QTest::newRow("short") << "rt" << plain;
    }
    void opening()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QCOMPARE(int(FileKind::ofFile(path)), kind);
    }

    void saving_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow(".rtf") << "/a/b.rtf" << true << true;
        // The two questions part here: a .doc file is saved as rich text under its own name, but
        // not through Save As.
        QTest::newRow(".DOC") << "/a/b.DOC" << true << false;
        QTest::newRow(".docx") << "/a/b.docx" << false << false;
        QTest::newRow(".txt") << "/a/b.txt" << false << false;
    }
    void saving()
    {
        QFETCH(QString, path);
        QFETCH(bool, save);
        QFETCH(bool, saveAs);
        QCOMPARE(FileKind::savesAsRichText(path), save);
        QCOMPARE(FileKind::savesAsRichTextOnSaveAs(path), saveAs);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("pdf") << "file:///tmp/bericht.pdf" << true;
        QTest::newRow("PDF in capitals") << "C:/Briefe/X.PDF" << true;
        QTest::newRow("rtf") << "file:///tmp/brief.Rtf" << true;
        QTest::newRow("doc") << "/tmp/a.doc" << true;
        QTest::newRow("just the ending") << ".pdf" << true;
        // Treated differently from opening, where .docx counts as a word-processor file like .doc.
        QTest::newRow("docx is a page") << "/tmp/a.docx" << false;
        // The address ends in "z=1"; a .pdf further forward is not looked for.
        QTest::newRow("pdf with a query") << "http://x.org/a.pdf?z=1" << false;
        QTest::newRow("too short") << "pdf" << false;
        QTest::newRow("web page") << "https://edition.cnn.com/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, unchanged);
        QCOMPARE(FileKind::readsClipboardUnchanged(address), unchanged);
    }
};

QTEST_APPLESS_MAIN(TestFileKind)
#include "tst_file_kind.moc"
