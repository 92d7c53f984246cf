/*
 * Checks how XhtmlChapter turns a chapter's XHTML into blocks and formatted runs of a
 * QTextDocument. page wraps a body into a full XHTML file, parse reads it or gives nothing when
 * the chapter is left to Qt's HTML import, and insertInto writes the result at a cursor. One test
 * holds the outcome against that of QTextDocument::setHtml. The last one lets insertInto hand back
 * the character formats from a given position on, has PendingCharFormats set them afterwards, and
 * expects the same document as without the detour.
 */
#include "PendingCharFormats.h"
#include "XhtmlChapter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestXhtmlChapter : public QObject
{
    Q_OBJECT
private slots:
    void readsTheTextOfItsBlocks_data();
    void readsTheTextOfItsBlocks();
    void leavesToTheHtmlImportWhatItDoesNotBuild_data();
    void leavesToTheHtmlImportWhatItDoesNotBuild();
    void looksAsTheHtmlImportMakesIt();
    void formatsLeftForLaterComeOutTheSame_data();
    void formatsLeftForLaterComeOutTheSame();
};

namespace {

// The title and the red paragraphs of the style sheet are in each page, so they would show up in a
// test if the head were read. The bytes are UTF-8, as the XML declaration says.
QByteArray page(const QString &body, const QString &doctype = QStringLiteral("<!DOCTYPE html>"))
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doctype
            + QStringLiteral("\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Titel</title>"
                             "<style>p { color: red; }</style></head><body>")
            + body + QStringLiteral("</body></html>"))
        .toUtf8();
}

std::unique_ptr<QTextDocument> built(const XhtmlChapter &chapter)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    chapter.insertInto(cursor);
    return document;
}

// Each block's text, a line separator shown as "|".
QStringList blocks(const QTextDocument &document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text().replace(QChar::LineSeparator, QLatin1Char('|'));
    return texts;
}

} // namespace

void TestXhtmlChapter::readsTheTextOfItsBlocks_data()
{
    QTest::addColumn<QByteArray>("xhtml");
    QTest::addColumn<QStringList>("blocks");
    // Line breaks and tabs count as spaces, a run of them gives one, and none is left at the ends
    // of a block. White space between the paragraphs makes no block of its own.
    QTest::newRow("spaces collapse and leave the ends of a block")
        << page(QStringLiteral("\n  <p>  eins\n\t zwei  </p>\n  <p>drei</p>\n"))
        << QStringList{QStringLiteral("eins zwei"), QStringLiteral("drei")};
    // The space inside b and the one between b and i both stay, and nothing is put between i and
    // span, which gives "a b cd".
    QTest::newRow("a space between elements stays")
        << page(QStringLiteral("<p>a<b> b</b> <i>c</i><span>d</span></p>")) << QStringList{QStringLiteral("a b cd")};
    QTest::newRow("a line break") << page(QStringLiteral("<p>a <br/> b</p>")) << QStringList{QStringLiteral("a|b")};
    // Text before and after an inner block gets a block of its own, so the second div gives a, b
    // and c. An outer element that holds only blocks adds none.
    QTest::newRow("blocks in blocks, text around them")
        << page(QStringLiteral("<div><p>innen</p></div><div>a<p>b</p>c</div><section><h2>S</h2></section>lose"))
        << QStringList{QStringLiteral("innen"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("S"), QStringLiteral("lose")};
    QTest::newRow("empty blocks are left out")
        << page(QStringLiteral("<p></p><p>  </p><p>x</p><div/>")) << QStringList{QStringLiteral("x")};
    // XML itself defines only five names, among them amp and lt, so nbsp and hellip have to be
    // known to the chapter's reader. The no-break space must come through as it is, not as a plain
    // space.
    QTest::newRow("characters by number and by name")
        << page(QStringLiteral("<p>z&amp;&lt;&#228;&#x2014;&nbsp;q&hellip;</p>"))
        << QStringList{QString::fromUtf8("z&<ä—\u00a0q…")};
    QTest::newRow("names of a document type not loaded")
        << page(QStringLiteral("<p>&bdquo;Ja&ldquo;</p>"),
                QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                               "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"))
        << QStringList{QString::fromUtf8("„Ja“")};
    QTest::newRow("head, scripts, pictures and foreign markup are left out")
        << page(QStringLiteral("<p>a<script>b()</script><img src=\"x.png\" alt=\"Bild\"/>c</p>"
                               "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>Grafik</text></svg><p>d</p>"))
        << QStringList{QStringLiteral("ac"), QStringLiteral("d")};
    // Unlike the svg in the row above, whose text vanishes with it, these foreign elements are
    // passed through, and the paragraph within them counts.
    QTest::newRow("the book's own markup keeps its text")
        << page(QStringLiteral("<epub:switch xmlns:epub=\"http://www.idpf.org/2007/ops\"><epub:default><p>Ersatz</p>"
                               "</epub:default></epub:switch>"))
        << QStringList{QStringLiteral("Ersatz")};
}

void TestXhtmlChapter::readsTheTextOfItsBlocks()
{
    QFETCH(QByteArray, xhtml);
    QFETCH(QStringList, blocks);
    const auto chapter = XhtmlChapter::parse(xhtml);
    QVERIFY(chapter);
    QCOMPARE(::blocks(*built(*chapter)), blocks);
}

void TestXhtmlChapter::leavesToTheHtmlImportWhatItDoesNotBuild_data()
{
    QTest::addColumn<QByteArray>("xhtml");
    QTest::newRow("a list") << page(QStringLiteral("<ul><li>eins</li></ul>"));
    QTest::newRow("a table") << page(QStringLiteral("<table><tr><td>eins</td></tr></table>"));
    QTest::newRow("preformatted text") << page(QStringLiteral("<pre>  a\n  b</pre>"));
    QTest::newRow("not well-formed") << page(QStringLiteral("<p>a<b>b</p>"));
    QTest::newRow("HTML, not XML") << QByteArray("<html><body><p>a<br><p>b</body></html>");
    QTest::newRow("a name it does not know") << page(QStringLiteral("<p>&zeta;</p>"));
}

// parse has to refuse the chapter as a whole and not give the part it understood, or text would be
// lost without a sign.
void TestXhtmlChapter::leavesToTheHtmlImportWhatItDoesNotBuild()
{
    QFETCH(QByteArray, xhtml);
    QVERIFY(!XhtmlChapter::parse(xhtml));
}

// Headings, paragraphs, bold and italic wear the formats Qt's HTML import
// gives them, and nothing more: no colour, no font, no link.
void TestXhtmlChapter::looksAsTheHtmlImportMakesIt()
{
    const QString body = QStringLiteral("<h1>Eins</h1><p>Der <b>fette</b> und <em>kursive</em> Text, "
                                        "<a href=\"b.xhtml\" style=\"color: blue\">ein Verweis</a>.</p>"
                                        "<h3><i>Drei</i></h3><div>Rest <u>unter</u><sup>2</sup></div>");
    const auto chapter = XhtmlChapter::parse(page(body));
    QVERIFY(chapter);
    const auto ours = built(*chapter);
    QTextDocument theirs;
    // The link is taken out of the copy given to Qt, which would make it a run of its own with an
    // anchor and a colour. Without it the words join the plain text around them, as they must in
    // the parsed chapter, and the runs can be compared in pairs.
    QString plain = body;
    plain.remove(QStringLiteral("<a href=\"b.xhtml\" style=\"color: blue\">")).remove(QStringLiteral("</a>"));
    theirs.setHtml(QStringLiteral("<html><body>") + plain + QStringLiteral("</body></html>"));
    QCOMPARE(blocks(*ours), blocks(theirs));
    // The lists of blocks were found equal just above, so b cannot run out before a.
    for (QTextBlock a = ours->begin(), b = theirs.begin(); a.isValid(); a = a.next(), b = b.next()) {
        QCOMPARE(a.blockFormat().headingLevel(), b.blockFormat().headingLevel());
        QCOMPARE(a.blockFormat().topMargin(), b.blockFormat().topMargin());
        QCOMPARE(a.blockFormat().bottomMargin(), b.blockFormat().bottomMargin());
        auto ia = a.begin(), ib = b.begin();
        for (; !ia.atEnd() && !ib.atEnd(); ++ia, ++ib) {
            const QTextCharFormat fa = ia.fragment().charFormat(), fb = ib.fragment().charFormat();
            QCOMPARE(ia.fragment().text(), ib.fragment().text());
            QCOMPARE(fa.fontWeight(), fb.fontWeight());
            QCOMPARE(fa.fontItalic(), fb.fontItalic());
            QCOMPARE(fa.fontUnderline(), fb.fontUnderline());
            QCOMPARE(fa.verticalAlignment(), fb.verticalAlignment());
            QCOMPARE(fa.property(QTextFormat::FontSizeAdjustment), fb.property(QTextFormat::FontSizeAdjustment));
            QVERIFY(!fa.hasProperty(QTextFormat::ForegroundBrush));
            QVERIFY(!fa.isAnchor());
        }
        // The inner loop stops at the shorter side; both must be at their end, or one has runs
        // that the other lacks.
        QVERIFY(ia.atEnd() && ib.atEnd());
    }
}

void TestXhtmlChapter::formatsLeftForLaterComeOutTheSame_data()
{
    QTest::addColumn<int>("from");
    QTest::newRow("all later") << 0;
    QTest::newRow("from inside a run") << 13;
    QTest::newRow("from the second chapter") << 60;
    // 1000 lies behind the end of the document, so no format is put off, while 0 puts off those of
    // all runs.
    QTest::newRow("none later") << 1000;
}

// Runs set later, at whatever point they start, give the document that
// setting them at once gives: the same runs in the same looks.
void TestXhtmlChapter::formatsLeftForLaterComeOutTheSame()
{
    QFETCH(int, from);
    const auto chapter = XhtmlChapter::parse(page(QStringLiteral(
        "<h1>Eins <i>und</i> zwei</h1><p>Der <b>fette</b> und <em>kursive</em> Text, <u>unter</u> dem <sup>2</sup>.</p>"
        "<h3><i>Drei</i></h3><div>Rest <b><i>beides</i></b> am <s>Ende</s></div><p>Schluss.</p>")));
    QVERIFY(chapter);
    // Every block's and run's format, property by property.
    auto look = [](const QTextFormat &format) {
        QStringList properties;
        // properties() gives a map sorted by key, so equal formats give equal strings.
        const auto all = format.properties();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            properties << QStringLiteral("%1=%2").arg(it.key()).arg(it.value().toString());
        return properties.join(QLatin1Char(' '));
    };
    auto fragments = [&look](const QTextDocument &document) {
        QStringList out;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            out << QStringLiteral("block ") + look(block.blockFormat()) + QLatin1String(" / ") + look(block.charFormat());
            for (auto it = block.begin(); !it.atEnd(); ++it)
                out << it.fragment().text() + QLatin1String(": ") + look(it.fragment().charFormat());
        }
        return out;
    };
    // Twice, as two chapters of a book.
    QTextDocument atOnce;
    {
        QTextCursor cursor(&atOnce);
        chapter->insertInto(cursor);
        // The explicit empty formats keep the second chapter from inheriting those of the first
        // one's last block.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        chapter->insertInto(cursor);
    }
    QTextDocument later;
    EpubBook::DeferredFormats deferred;
    {
        QTextCursor cursor(&later);
        // The text goes in completely at once; only formats of runs from the given position on are
        // collected. Both calls add to the same object, with positions counted in the whole
        // document.
        chapter->insertInto(cursor, &deferred, from);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        chapter->insertInto(cursor, &deferred, from);
    }
    QCOMPARE(later.toRawText(), atOnce.toRawText());
    QCOMPARE(deferred.runs.isEmpty(), from >= later.characterCount());
    QList<PendingCharFormats::Run> runs;
    for (const auto &run : std::as_const(deferred.runs)) {
        QVERIFY(run.position >= from);
        runs.append({run.position, run.length, run.format});
    }
    // No pointer is kept, as complete and of find the object through the document. Once complete
    // has run, it must be gone.
    new PendingCharFormats(&later, deferred.formats, runs);
    PendingCharFormats::complete(&later);
    QVERIFY(!PendingCharFormats::of(&later));
    // Each run has a line of its own in these lists, so runs split or joined differently fail as
    // well as wrong formats.
    QCOMPARE(fragments(later), fragments(atOnce));
}

QTEST_MAIN(TestXhtmlChapter)
#include "tst_xhtml_chapter.moc"
