/*
 * Checks RtfWriter's output, mostly by sending it through RtfReader into an empty document and
 * comparing the two sides. The round trip takes its document from fill, which uses Qt's API alone,
 * and compares text and character runs as RtfProbe reports them; the other tests insert short
 * texts of their own. Some checks look at the RTF bytes directly: that they are 7-bit, which font
 * and size they name, and how many paragraph marks they hold. The documents are local to each
 * test, so no test depends on another having run.
 */
#include "CharOffset.h"
#include "RtfProbe.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTextList>
#include <QtTest>

namespace {
// A document with every look the writer knows, made through Qt's own API.
void fill(QTextDocument &doc)
{
    QTextCursor c(&doc);
    // Starts from a fresh format for each run, so bold or a colour cannot leak into the next one.
    // change is applied last and may replace the defaults: "gross" ends up with 20 points, not 12.
    auto run = [&c](const QString &text, auto change) {
        QTextCharFormat f;
        f.setFontPointSize(12);
        f.setFontFamilies(QStringList{"DejaVu Sans"});
        change(f);
        c.insertText(text, f);
    };
    auto none = [](QTextCharFormat &) {};
    run("Normal ", none);
    run("fett", [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
    run(" ", none);
    run("kursiv", [](QTextCharFormat &f) { f.setFontItalic(true); });
    run(" ", none);
    run("unter", [](QTextCharFormat &f) { f.setFontUnderline(true); });
    run(" ", none);
    run("durch", [](QTextCharFormat &f) { f.setFontStrikeOut(true); });
    run(" ", none);
    run("rot", [](QTextCharFormat &f) { f.setForeground(QColor(200, 0, 0)); });
    run(" ", none);
    run("gelb", [](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); });
    run(" ", none);
    run("gross", [](QTextCharFormat &f) { f.setFontPointSize(20); });
    run(" ", none);
    run("Serif", [](QTextCharFormat &f) { f.setFontFamilies(QStringList{"DejaVu Serif"}); });
    run(" x", none);
    run("hoch", [](QTextCharFormat &f) { CharOffset::apply(f, 60); });
    run("tief", [](QTextCharFormat &f) { CharOffset::apply(f, -60); });
    // Qt's own superscript alignment, a second way to raise text beside the CharOffset values
    // above.
    run("2", [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    // Mixes what a 7-bit format has to encode: characters outside ASCII, an emoji that QString
    // holds as two surrogates, RTF's own braces and backslash, a tab, and a line separator that
    // breaks the line without starting a new block.
    run(QString::fromUtf8(" Äpfel € Привет 🙂 {\\} a\tb") + QChar::LineSeparator + "neue Zeile", none);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    run("Mitte", none);
    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    // A hanging indent: the first line starts at 48 - 24 = 24, the following lines at 48.
    indented.setTextIndent(-24);
    indented.setRightMargin(30);
    indented.setTopMargin(10);
    indented.setBottomMargin(20);
    indented.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab),
                              QTextOption::Tab(192, QTextOption::RightTab)});
    c.insertBlock(indented);
    run("eingerückt\tmit Tab", none);
    // A default format, or the margins and tab stops above would carry over into the list.
    c.insertBlock(QTextBlockFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.createList(bullets);
    run("Punkt eins", none);
    // Without an argument the new block takes over the current block format, list membership
    // included, so this becomes the second bullet.
    c.insertBlock();
    run("Punkt zwei", none);
    c.insertBlock(QTextBlockFormat());
    c.setBlockFormat(QTextBlockFormat());
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    c.createList(numbers);
    run("Nummer", none);
    c.insertBlock(QTextBlockFormat());
    c.setBlockFormat(QTextBlockFormat());
    // Empty text inserts nothing: an empty paragraph stays between the list and "Ende".
    run("", none);
    c.insertBlock(QTextBlockFormat());
    run("Ende", none);
}

// Gives one line for each run: its text, then its properties as key=value pairs. QVariantMap
// iterates in key order, so equal maps give equal lines, whatever order they were filled in.
QByteArray keys(const QList<QPair<QString, QVariantMap>> &runs)
{
    QByteArray out;
    for (const auto &r : runs) {
        out += r.first.toUtf8() + " ";
        for (auto it = r.second.begin(); it != r.second.end(); ++it)
            out += it.key().toUtf8() + "=" + it.value().toString().toUtf8() + ",";
        out += "\n";
    }
    return out;
}
}

class TestRtfWriter : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        QTextDocument original;
        fill(original);
        const QByteArray rtf = RtfWriter::write(original);
        // The cast matters where char is signed: a byte such as 0xE4 would be negative there and
        // pass the comparison.
        for (const char c : rtf)
            QVERIFY2(uchar(c) < 0x80, "7-bit output");

        QTextDocument back;
        QTextCursor cursor(&back);
        QVERIFY(RtfReader::read(rtf, cursor));
        QCOMPARE(RtfProbe::text(back), RtfProbe::text(original));
        const QList<QByteArray> got = keys(RtfProbe::runs(back)).split('\n');
        const QList<QByteArray> expected = keys(RtfProbe::runs(original)).split('\n');
        // Comparing line by line before the counts makes a failure show the first run that
        // differs. The size check afterwards catches runs that one side has in excess.
        for (int i = 0; i < std::min(got.size(), expected.size()); ++i)
            QCOMPARE(got.at(i), expected.at(i));
        QCOMPARE(got.size(), expected.size());
    }

    // What RTF gives a meaning of its own to is escaped: a ";" ends a name
    // in the font table, and control characters stand for nothing unless
    // written as \u (LibreOffice leaves them out, the rest of the text
    // stays).
    void fontNamesAndControlCharactersComeBack_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        QTest::newRow("semicolon") << QStringLiteral("Fam;Semi") << QStringLiteral("x");
        QTest::newRow("braces, backslash, umlaut, two semicolons")
            << QStringLiteral("{Gr\\üße};;") << QStringLiteral("x");
        QTest::newRow("NUL") << QStringLiteral("Sans") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("other controls") << QStringLiteral("Sans")
                                        << QStringLiteral("\x01\x08\ta\x0b\x0c\x1b\x1f") + QChar(0x7f);
    }
    void fontNamesAndControlCharactersComeBack()
    {
        QFETCH(QString, family);
        QFETCH(QString, text);
        QTextDocument original;
        QTextCharFormat format;
        format.setFontFamilies(QStringList{family});
        QTextCursor(&original).insertText(text, format);
        const QByteArray rtf = RtfWriter::write(original);

        QTextDocument back;
        QTextCursor cursor(&back);
        QVERIFY(RtfReader::read(rtf, cursor));
        QCOMPARE(back.toRawText(), original.toRawText());
        QTextCursor first(&back);
        // charFormat describes the character before the cursor, so position 1 asks for the first
        // one.
        first.setPosition(1);
        QCOMPARE(first.charFormat().fontFamilies().toStringList(), QStringList{family});
    }

    void unsetFontTakesTheDocumentsDefault()
    {
        QTextDocument doc;
        doc.setDefaultFont(QFont("DejaVu Sans", 10));
        // The text is inserted without a format, so family and size can come only from the default
        // font. RTF counts font sizes in half points: 10 points are written as fs20.
        QTextCursor(&doc).insertText("x");
        const QByteArray rtf = RtfWriter::write(doc);
        QVERIFY2(rtf.contains("{\\f0\\fnil\\fcharset0 DejaVu Sans;}"), rtf.constData());
        QVERIFY(rtf.contains("\\fs20 x}"));
    }

    void range_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("paragraphMarks");
        // "eins\nzwei\ndrei": positions 0..4 eins, 4 mark, 5..9 zwei, 9 mark.
        QTest::newRow("part of a paragraph") << 1 << 3 << "in" << 0;
        QTest::newRow("up to a mark") << 0 << 4 << "eins" << 0;
        QTest::newRow("with the mark") << 0 << 5 << "eins\n" << 1;
        QTest::newRow("across a mark") << 2 << 7 << "ns\nzw" << 1;
        // An empty range must still give RTF that the reader accepts.
        QTest::newRow("nothing") << 3 << 3 << "" << 0;
        QTest::newRow("to the end") << 10 << 14 << "drei" << 0;
        // The text has 14 characters; position 14 is the mark that closes the last paragraph.
        // Ending at 15 includes it, hence three marks, while the row above stops at 14 and has
        // none.
        QTest::newRow("whole document") << 0 << 15 << "eins\nzwei\ndrei\n" << 3;
    }

    void range()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(int, paragraphMarks);
        QTextDocument doc;
        QTextCursor(&doc).insertText("eins\nzwei\ndrei");
        const QByteArray rtf = RtfWriter::write(doc, from, to);
        // The line feed in the pattern keeps longer control words such as \pard out of the count.
        QCOMPARE(int(rtf.count("\\par\n")), paragraphMarks);
        QTextDocument back;
        QTextCursor cursor(&back);
        QVERIFY(RtfReader::read(rtf, cursor, true));
        QCOMPARE(RtfProbe::text(back), text);
    }
};

QTEST_MAIN(TestRtfWriter)
#include "tst_rtf_writer.moc"
