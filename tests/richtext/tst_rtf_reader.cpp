/*
 * Feeds rich text bytes to RtfReader, which inserts into an empty QTextDocument through a cursor,
 * and checks what arrives. One table-driven test covers single features, comparing the whole text
 * and then one format property at one word. Others cover a document from the corpus directory,
 * input that is not rich text, the closing paragraph mark, and broken or random input. The last
 * test also sends each result through RtfWriter and back, so the reader and the writer have to
 * agree on the text.
 */
#include "RtfProbe.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {
// A refused input yields a marker string instead of an empty one, so a comparison with expected
// text fails visibly rather than passing for an empty document.
QString readText(const QByteArray &rtf, QTextDocument &doc)
{
    QTextCursor cursor(&doc);
    if (!RtfReader::read(rtf, cursor))
        return QStringLiteral("<not read>");
    return RtfProbe::text(doc);
}

// Bullets in the old style: \pntext holds the bullet as plain text for readers without list
// support, and \pn describes the list. The reader has to drop the first and use the second, or the
// bullet would show up twice. "zwei" has no \pn of its own and stays in the list because no \pard
// came before it; "danach" follows one and leaves it.
const QByteArray WordPadBullets =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang7 Liste:\\par\r\n"
    "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720"
    "\\sa200\\sl276\\slmult1 eins\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}zwei\\par\r\n"
    "\\pard\\sa200\\sl276\\slmult1 danach\\par\r\n}\r\n\0";

// Lists by table: \ls1 names an override, the override names list id 77, and \ilvl picks the level
// inside that list. Level 0 has \levelnfc0, decimal numbers, and level 1 has \levelnfc4,
// lower-case letters. The \listtext groups repeat the numbers as text and must not reach the
// document.
const QByteArray WordList =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}"
    "{\\levelnumbers\\'01;}}\\listid77}}"
    "{\\*\\listoverridetable{\\listoverride\\listid77\\listoverridecount0\\ls1}}"
    "\\pard{\\listtext\\pard\\plain 1.\\tab}\\ls1\\ilvl0 erstens\\par"
    "{\\listtext\\pard\\plain a)\\tab}\\ls1\\ilvl1 unter\\par"
    "\\pard danach\\par}";
}

class TestRtfReader : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the source, the complete text expected from it, a word to look up, and one
    // property with its value at that word. A source with several properties worth checking
    // appears in several rows.
    void features_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        // The second font has a nested \panose group before its name, whose digits must not become
        // part of the name. The third carries a character set of its own, which decides how its
        // bytes are decoded.
        const QByteArray fonts = "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman{\\*\\panose 02020603050405020304}"
                                 "Times New Roman;}{\\f2\\fnil\\fcharset238 Arial CE;}}";
        // The lone semicolon at the start is entry 0, the automatic colour. Red is therefore \cf1
        // and green \cf2.
        const QByteArray colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
        auto row = [](const char *name, const QByteArray &rtf, const QString &text, const QString &word,
                      const QString &key, const QVariant &value) {
            QTest::newRow(name) << rtf << text << word << key << value;
        };
        row("bold", "{\\rtf1 a {\\b fett} b}", "a fett b", "fett", "bold", true);
        row("bold ends with its group", "{\\rtf1 a {\\b fett} b}", "a fett b", " b", "bold", false);
        row("bold off by b0", "{\\rtf1 \\b x\\b0 y}", "xy", "y", "bold", false);
        row("italic", "{\\rtf1 \\i schief}", "schief", "schief", "italic", true);
        // One space after a control word ends the word and is swallowed; the second space is text.
        row("underline", "{\\rtf1 \\ul unter\\ulnone  nicht}", "unter nicht", "unter", "underline", true);
        row("underline none", "{\\rtf1 \\ul unter\\ulnone  nicht}", "unter nicht", "nicht", "underline", false);
        row("double underline", "{\\rtf1 \\uldb doppelt}", "doppelt", "doppelt", "underline", true);
        row("strike-through", "{\\rtf1 \\strike weg\\strike0  da}", "weg da", "weg", "strike", true);
        row("font from the table", "{\\rtf1\\deff0" + fonts + "\\f1 Zeit}", "Zeit", "Zeit", "family",
            "Times New Roman");
        row("default font", "{\\rtf1\\deff0" + fonts + "Grund}", "Grund", "Grund", "family", "Arial");
        row("plain returns to the default font", "{\\rtf1\\deff0" + fonts + "\\f1\\b x\\plain y}", "xy", "y",
            "family", "Arial");
        // \fs counts half points: 36 gives 18 points.
        row("size in half points", "{\\rtf1 \\fs36 gross}", "gross", "gross", "size", 18.0);
        row("size defaults to 12 points", "{\\rtf1 normal}", "normal", "normal", "size", 12.0);
        row("colour", "{\\rtf1" + colors + "\\cf2 gruen}", "gruen", "gruen", "color", "#008000");
        // Automatic colour is reported as an empty string, not as black.
        row("automatic colour", "{\\rtf1" + colors + "\\cf1 rot\\cf0 auto}", "rotauto", "auto", "color",
            QString());
        row("highlight", "{\\rtf1" + colors + "\\highlight1 markiert}", "markiert", "markiert", "background",
            "#ff0000");
        // The expected offset is ten times the number in the control word, with the sign turned
        // for \dn: 6 gives 60, and 4 lowered gives -40.
        row("raised", "{\\rtf1 a{\\up6 hoch}}", "ahoch", "hoch", "offset", 60);
        row("lowered", "{\\rtf1 a{\\dn4 tief}}", "atief", "tief", "offset", -40);
        row("superscript", "{\\rtf1 x{\\super 2}}", "x2", "2", "script", int(QTextCharFormat::AlignSuperScript));
        // The last \par closes "zwei" and adds no empty third paragraph.
        row("paragraphs", "{\\rtf1 eins\\par zwei\\par}", "eins\nzwei", "zwei", "align", int(Qt::AlignLeft));
        row("empty paragraph kept", "{\\rtf1 eins\\par\\par zwei}", "eins\n\nzwei", "zwei", "bold", false);
        // \line breaks the line inside the paragraph, so a line separator is expected instead of a
        // new block.
        row("line break", "{\\rtf1 eins\\line zwei}", QString("eins") + QChar::LineSeparator + "zwei", "zwei",
            "bold", false);
        row("backslash before a line end is a paragraph", "{\\rtf1 eins\\\r\nzwei}", "eins\nzwei", "zwei", "bold",
            false);
        row("line ends in the source are nothing", "{\\rtf1 ei\r\nns}", "eins", "eins", "bold", false);
        row("tab", "{\\rtf1 a\\tab b}", "a\tb", "b", "bold", false);
        row("centred", "{\\rtf1 \\pard\\qc mitte\\par}", "mitte", "mitte", "align", int(Qt::AlignHCenter));
        row("right", "{\\rtf1 \\pard\\qr rechts\\par}", "rechts", "rechts", "align", int(Qt::AlignRight));
        row("justified", "{\\rtf1 \\pard\\qj block\\par}", "block", "block", "align", int(Qt::AlignJustify));
        // \pard comes after the first \par, so it affects only the second paragraph.
        row("alignment of the paragraph's end", "{\\rtf1 \\qc a\\par \\pard b\\par}", "a\nb", "b", "align",
            int(Qt::AlignLeft));
        // Lengths are in twips, 1440 to the inch, and the document counts 96 pixels to the inch,
        // so they are divided by 15: 720 gives 48 and -360 gives -24.
        row("left indent", "{\\rtf1 \\pard\\li720\\fi-360 x\\par}", "x", "x", "left", 48.0);
        row("first line indent", "{\\rtf1 \\pard\\li720\\fi-360 x\\par}", "x", "x", "first", -24.0);
        row("space after", "{\\rtf1 \\pard\\sa200 x\\par}", "x", "x", "after", 200 / 15.0);
        // \tqr only sets the kind of the stop that follows; both positions are still expected,
        // 1440 / 15 = 96 and 2880 / 15 = 192.
        row("tab stops", "{\\rtf1 \\pard\\tx1440\\tqr\\tx2880 a\\tab b\\par}", "a\tb", "a", "tabs",
            QVariantList{96.0, 192.0});
        // Byte 80 tells Windows-1252 from Latin-1: the first has the euro sign there, the second a
        // control character.
        row("Windows-1252 by default", "{\\rtf1 \\'80 \\'e4\\'df}", QString::fromUtf8("€ äß"), "ä", "bold",
            false);
        row("document code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", QString::fromUtf8("При"), "П",
            "bold", false);
        // The font's character set takes precedence over the document's code page: b9 is "ą" in
        // the Central European page but a superscript one in Windows-1252.
        row("font charset", "{\\rtf1\\deff0" + fonts + "\\f2 \\'b9}", QString::fromUtf8("ą"), "ą", "family",
            "Arial CE");
        // One character arrives as two escapes, so bytes have to be collected before decoding;
        // taken one by one they would not give the letter.
        row("double-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", QString::fromUtf8("あ"), "あ",
            "bold", false);
        row("raw 8-bit text", "{\\rtf1 \xe4}", QString::fromUtf8("ä"), "ä", "bold", false);
        row("unicode with fallback", "{\\rtf1 \\u8364?x}", QString::fromUtf8("€x"), "x", "bold", false);
        // An escaped byte counts as one substitute character, not as the four characters it takes
        // in the source.
        row("unicode with escaped fallback", "{\\rtf1 \\u252\\'fc!}", QString::fromUtf8("ü!"), "!", "bold",
            false);
        // The number is a signed 16-bit value: -3913 + 65536 = 61623, which is 0xf0b7.
        row("negative unicode", "{\\rtf1 \\u-3913?}", QString(QChar(0xf0b7)), QString(QChar(0xf0b7)), "bold",
            false);
        // The space after 8364 only ends the number and does not count as a substitute. "x" and
        // "y" are skipped, and the space before "z" is text.
        row("two fallback characters", "{\\rtf1 \\uc2\\u8364 xy z}", QString::fromUtf8("€ z"), "z", "bold", false);
        row("no fallback", "{\\rtf1 \\uc0\\u228 x}", QString::fromUtf8("äx"), "x", "bold", false);
        row("fallback count ends with its group", "{\\rtf1 {\\uc2 a}\\u228 xy}", QString::fromUtf8("aäy"), "y",
            "bold", false);
        // Three substitutes are announced but only "x" comes before the brace. The skipping stops
        // there, or the bold "y" would be lost.
        row("fallback ends at a group", "{\\rtf1 \\uc3\\u228 x{\\b y}}", QString::fromUtf8("äy"), "y", "bold",
            true);
        row("escaped characters", "{\\rtf1 \\{a\\}\\\\\\~b}", QString::fromUtf8("{a}\\\u00a0b"), "b", "bold",
            false);
        row("special characters", "{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
            QString::fromUtf8("—–‘’“”•"), "•", "bold", false);
        row("old bullets", WordPadBullets, "Liste:\neins\nzwei\ndanach", "zwei", "list",
            int(QTextListFormat::ListDisc));
        row("old bullets end with pard", WordPadBullets, "Liste:\neins\nzwei\ndanach", "danach", "list", 0);
        row("old numbers", "{\\rtf1 {\\*\\pn\\pnlvlbody\\pndec}eins\\par}", "eins", "eins", "list",
            int(QTextListFormat::ListDecimal));
        row("numbered list", WordList, "erstens\nunter\ndanach", "erstens", "list",
            int(QTextListFormat::ListDecimal));
        row("list level", WordList, "erstens\nunter\ndanach", "unter", "list",
            int(QTextListFormat::ListLowerAlpha));
        row("list level indent", WordList, "erstens\nunter\ndanach", "unter", "listIndent", 2);
        // \ls3 points to nothing, yet the paragraph is still a list item.
        row("list without a table is bullets", "{\\rtf1 \\ls3 x\\par}", "x", "x", "list",
            int(QTextListFormat::ListDisc));
        row("unknown ignorable destination", "{\\rtf1 vor{\\*\\unbekannt verborgen{\\b x}}nach}", "vornach",
            "nach", "bold", false);
        row("picture", "{\\rtf1 vor{\\pict\\pngblip\\picw10 89504e470d0a1a0a}nach}", "vornach", "nach", "bold",
            false);
        // After \bin6 and its space come six raw bytes, }}{\{x, which must not be read as braces
        // or escapes. The next brace closes the picture; miscounting would swallow "nach" or end
        // the document early.
        row("picture in binary", "{\\rtf1 vor{\\pict\\bin6 }}{\\{x}nach}", "vornach", "nach", "bold", false);
        row("document information", "{\\rtf1{\\info{\\title Titel}{\\author A}}Text}", "Text", "Text", "bold",
            false);
        row("header and footer", "{\\rtf1{\\header Kopf}{\\footerr Fuss}Text}", "Text", "Text", "bold", false);
        row("style sheet", "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\b heading 1;}}Text}", "Text", "Text", "bold",
            false);
        row("field shows its result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Link}} da}",
            "Link da", "Link", "bold", false);
        row("hidden text", "{\\rtf1 \\v versteckt\\v0 sichtbar}", "sichtbar", "sichtbar", "bold", false);
        // \cell separates with a tab and \row ends the line, so the last cell leaves no tab
        // behind.
        row("table cells", "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row danach}",
            "a\tb\ndanach", "b", "bold", false);
        row("text in two forms", "{\\rtf1 {\\upr{\\b Gr\\'fc\\'dfe}{\\*\\ud{Gr\\u252?\\u223?e}}} da}",
            QString::fromUtf8("Grüße da"), "Gr", "bold", false);
        // The brace that closes the first group ends the document, and whatever follows is
        // ignored.
        row("text after the document", "{\\rtf1 drin}drau\\b ssen", "drin", "drin", "bold", false);
    }

    void features()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTextDocument doc;
        QCOMPARE(readText(rtf, doc), text);
        const QVariantMap look = RtfProbe::describeAt(doc, word);
        // A missing key would give an invalid QVariant, so its absence is reported by word before
        // the values are compared.
        QVERIFY2(look.contains(key), qPrintable(word));
        QCOMPARE(look.value(key), value);
    }

    void wordDocument()
    {
        // The macro has to expand to a string literal, since the file name is joined to it at
        // compile time.
        QFile file(QStringLiteral(VORLESA_RTF_CORPUS "/word-style.rtf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument doc;
        QCOMPARE(readText(file.readAll(), doc), QString::fromUtf8("Fett und kursiv Link\nGrüße"));
        QCOMPARE(RtfProbe::describeAt(doc, "Fett").value("bold"), true);
        QCOMPARE(RtfProbe::describeAt(doc, "Fett").value("family"), "Calibri");
        QCOMPARE(RtfProbe::describeAt(doc, "Fett").value("size"), 11.0);
        QCOMPARE(RtfProbe::describeAt(doc, "und").value("bold"), false);
        QCOMPARE(RtfProbe::describeAt(doc, "kursiv").value("italic"), true);
        QCOMPARE(RtfProbe::describeAt(doc, "Link").value("underline"), true);
        QCOMPARE(RtfProbe::describeAt(doc, "Link").value("color"), "#0563c1");
        QCOMPARE(RtfProbe::describeAt(doc, "Gr").value("align"), int(Qt::AlignHCenter));
        QCOMPARE(RtfProbe::describeAt(doc, "Fett").value("after"), 160 / 15.0);
    }

    void notRichText()
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        // The header has to come first, with nothing but white space before it. A refused input
        // must also leave the document untouched, which the next line checks.
        QVERIFY(!RtfReader::read("Hallo {\\rtf1 x}", cursor));
        QVERIFY(doc.isEmpty());
        QVERIFY(RtfReader::isRtf(QByteArray(" \r\n{\\rtf1}")));
        QVERIFY(RtfReader::isRtf(QStringLiteral("{\\rtf1 Ä}")));
        QVERIFY(!RtfReader::isRtf(QByteArray("{\\rt")));
    }

    void finalParagraphMark()
    {
        // A whole document's last \par closes its last paragraph; a piece
        // of text keeps it as a break.
        QTextDocument whole;
        QTextCursor c1(&whole);
        RtfReader::read("{\\rtf1 a\\par}", c1);
        QCOMPARE(RtfProbe::text(whole), QStringLiteral("a"));
        QTextDocument piece;
        QTextCursor c2(&piece);
        RtfReader::read("{\\rtf1 a\\par}", c2, true);
        QCOMPARE(RtfProbe::text(piece), QStringLiteral("a\n"));
    }

    // Input no writer makes: it reads without a crash, in proportion to
    // its size, keeping the text that makes sense.
    void hostile_data()
    {
        // Only a part of the text is expected, because damaged input may leave more or less around
        // it. An empty expectation matches any text, leaving such a row to the size limit and to
        // the absence of a crash.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("contains");
        QTest::newRow("truncated in a word") << QByteArray("{\\rtf1 ab\\fonttb") << "ab";
        QTest::newRow("truncated escape") << QByteArray("{\\rtf1 ab\\'4") << "ab";
        QTest::newRow("lone backslash") << QByteArray("{\\rtf1 ab\\") << "ab";
        QTest::newRow("unbalanced closes") << QByteArray("{\\rtf1 {{a}}}}}}b") << "a";
        QTest::newRow("never closed") << QByteArray("{\\rtf1 {{{{{a") << "a";
        // A reader that called itself for each brace could run out of stack here. "aus" comes
        // after all the closing braces but still inside the outermost group, so it also shows that
        // every level was counted.
        QTest::newRow("nesting 100000 deep") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "tief"
                                                  + QByteArray(100000, '}') + "aus}"
                                             << "tiefaus";
        QTest::newRow("deep nesting never closed") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "x"
                                                   << "x";
        // Braces have to be counted inside skipped groups too, or "b" would be lost or the
        // document would end too soon.
        QTest::newRow("deep skipped destination")
            << QByteArray("{\\rtf1 a{\\*\\x") + QByteArray(100000, '{') + QByteArray(100000, '}') + "}b}" << "ab";
        // Some numbers sit at the limits of a 32-bit int and others go far beyond, the first even
        // beyond 64 bits, so conversion must not overflow. The text of the second paragraph still
        // has to arrive.
        QTest::newRow("huge numbers")
            << QByteArray("{\\rtf1 \\fs99999999999999999999 \\li-99999999999 \\u99999999999 \\uc99999999 "
                          "\\cf2147483647 \\f-2147483648 \\up99999999 x\\par y}")
            << "y";
        // The announced length runs past the end of the input and has to be limited to the bytes
        // that are left.
        QTest::newRow("huge binary length") << QByteArray("{\\rtf1 a\\bin99999999999999 xyz}") << "a";
        // A negative length skips nothing, so "b" is read as ordinary text.
        QTest::newRow("negative binary length") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
        QTest::newRow("long control word") << QByteArray("{\\rtf1 \\") + QByteArray(100000, 'a') + " x}" << "x";
        // All 100 paragraphs inherit the 100000 stops set before them. Keeping every stop for
        // every paragraph would cost ten million entries for a modest input.
        QTest::newRow("many tab stops") << QByteArray("{\\rtf1 ") + QByteArray("\\tx1").repeated(100000)
                                               + QByteArray("a\\par").repeated(100) + "}"
                                        << "a";
        // Line breaks and the document's own marks come only from \\par and
        // the like; a control character written as \\u is the text's.
        QTest::newRow("control characters") << QByteArray("{\\rtf1 a\\'0a\\'0d\\'00\\u13?\\u8233?\\u64976?\\u0?b}")
                                            << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("font table never closed") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial") << "";
        // \fonttbl and \* open a destination only at the start of a group. In the middle of text
        // they are passed over, and the text after them stays.
        QTest::newRow("table word at the top") << QByteArray("{\\rtf1 a\\fonttbl b\\*\\x c}") << "abc";
    }

    void hostile()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, contains);
        QTextDocument doc;
        const QString text = readText(rtf, doc);
        QVERIFY2(text.contains(contains), qPrintable(text.left(200)));
        // Text never grows beyond its source, which catches a reader that repeats or invents
        // content.
        QVERIFY(text.size() <= rtf.size());
    }

    void garbage()
    {
        // Random bytes after the header and every cut of a real document.
        QRandomGenerator random(18);
        // The fixed seed gives the same 200 inputs in each run, so a failure can be repeated.
        for (int round = 0; round < 200; ++round) {
            QByteArray rtf = "{\\rtf1 ";
            const int size = int(random.bounded(4000));
            for (int i = 0; i < size; ++i) {
                // The 22 is the length of this string, with each escaped backslash counted once,
                // and has to change along with it. The backslash is in there twice to be picked
                // twice as often.
                const char pick = "{}\\\\'*abu0123456789 -;"[random.bounded(22)];
                // About one byte in three is arbitrary; the rest come from characters that mean
                // something to the reader, so that the noise often forms groups, escapes and
                // numbers.
                rtf += random.bounded(3) == 0 ? char(random.bounded(256)) : pick;
            }
            QTextDocument doc;
            readText(rtf, doc);
        }
        const QByteArray whole = WordPadBullets + WordList;
        // Starts with the empty input and cuts through the header as well, so some of these are
        // refused. The results are not compared: getting through without a crash is the test.
        for (int cut = 0; cut < whole.size(); ++cut) {
            QTextDocument doc;
            readText(whole.left(cut), doc);
        }
    }

    // The inputs the fuzzer found worth keeping read as they did then:
    // without a crash.
    void corpus()
    {
        const QDir dir(QStringLiteral(VORLESA_RTF_CORPUS));
        const QStringList files = dir.entryList(QDir::Files);
        // A missing directory gives an empty list too, and the loop would then pass without
        // testing anything.
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTextDocument doc;
            QTextCursor cursor(&doc);
            // The result is not checked, because a file kept here may be refused. Its document is
            // then empty, and even that has to be written as something the reader accepts.
            RtfReader::read(file.readAll(), cursor);
            // What it read writes and reads again.
            const QByteArray again = RtfWriter::write(doc);
            QTextDocument second;
            QTextCursor secondCursor(&second);
            QVERIFY2(RtfReader::read(again, secondCursor), qPrintable(name));
            // Only the text has to survive the round trip; formats are not compared here.
            QCOMPARE(RtfProbe::text(second), RtfProbe::text(doc));
        }
    }
};

QTEST_MAIN(TestRtfReader)
#include "tst_rtf_reader.moc"
