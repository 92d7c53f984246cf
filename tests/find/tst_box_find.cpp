/*
 * Drives BoxFindTarget on a real RichTextBox. A successful find leaves the match selected in the
 * box, and insertText hands the replacement to a function given at construction, which does the
 * actual edit. The last test runs Replace All on two separate boxes with the same text, once as a
 * single edit and once match by match, and compares the two sides after it and after each undo and
 * redo.
 */
#include "BoxFindTarget.h"
#include "FakeClipboard.h"
#include "RichTextBox.h"
#include "clsUndo.h"

#include <QtTest>

// The box's forward find: offsets count "\r\n" line breaks, the options
// follow the box's word and case rules, and it never wraps.
class BoxFindTest : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void replacementGoesThroughTheInsertFunction();
    void replaceAllInOneEditMatchesOneByOne_data();
    void replaceAllInOneEditMatchesOneByOne();
};

void BoxFindTest::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");

    QTest::newRow("from the start") << "eins zwei" << "zwei" << 0 << 0 << 5;
    // "eins" takes offsets 0 to 3 and the line break 4 and 5, so "zwei" starts at 6.
    QTest::newRow("after a line break") << "eins\nzwei" << "zwei" << 0 << 0 << 6;
    // Offset 1 is already past the start of the first "ab", so the next one counts: 2 letters and
    // 2 for the break give 4.
    QTest::newRow("second line, start on it") << "ab\nab" << "ab" << 1 << 0 << 4;
    QTest::newRow("never wraps") << "ab cd" << "ab" << 1 << 0 << -1;
    QTest::newRow("case folded") << "Hallo" << "hallo" << 0 << 0 << 0;
    QTest::newRow("match case") << "Hallo hallo" << "hallo" << 0 << int(FindTarget::MatchCase) << 6;
    // The "der" inside "oder" at 1 is passed over, and the free-standing one at 5 is found.
    QTest::newRow("whole word") << "oder der" << "der" << 0 << int(FindTarget::WholeWord) << 5;
    QTest::newRow("umlaut folded") << "GRÜN grün" << "grün" << 1 << 0 << 5;
    // An empty needle is reported as not found, not as a match of length 0 at the start.
    QTest::newRow("empty needle") << "abc" << "" << 0 << 0 << -1;
    QTest::newRow("start past the end") << "abc" << "a" << 9 << 0 << -1;
}

void BoxFindTest::find()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, start);
    QFETCH(int, options);
    QFETCH(int, found);

    RichTextBox box;
    box.setText(text);
    // No insert function is given, because these rows only search.
    BoxFindTarget target(&box, {});
    QCOMPARE(target.find(needle, start, options), found);
    // A hit is also the box's new selection. With case folded the box may hold "Hallo" for the
    // needle "hallo", so the texts are compared in lower case.
    if (found >= 0) {
        QCOMPARE(box.SelStart(), found);
        QCOMPARE(box.SelLength(), needle.size());
        QCOMPARE(target.selText().toLower(), needle.toLower());
    }
}

void BoxFindTest::replacementGoesThroughTheInsertFunction()
{
    RichTextBox box;
    box.setText(QStringLiteral("alt und alt"));
    QStringList inserted;
    // The function both records the text and makes the edit, so the check on the box's text below
    // depends on its being called.
    BoxFindTarget target(&box, [&](const QString &text) {
        inserted << text;
        box.setSelText(text);
    });
    // The search starts at 4, behind the first "alt", and finds the second at 8.
    QCOMPARE(target.find(QStringLiteral("alt"), 4, 0), 8);
    target.insertText(QStringLiteral("neu"));
    QCOMPARE(inserted, QStringList{QStringLiteral("neu")});
    QCOMPARE(box.Text(), QStringLiteral("alt und neu"));
    // 8 + 3 = 11, the end of "neu". Start plus length gives the same sum whether the new text
    // stays selected or the caret stands behind it.
    QCOMPARE(target.selStart() + target.selLength(), 11);
}

void BoxFindTest::replaceAllInOneEditMatchesOneByOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("count");

    QTest::newRow("same length") << "der Hund, der Baum\nund der Rest" << "der" << "DER" << 0 << 3;
    // Each replacement adds two characters, so the last of the four matches has moved by 3 * 2 = 6
    // by the time the others before it are replaced.
    QTest::newRow("longer, over line breaks") << "a\nab\n\nba a" << "a" << "xyz" << 0 << 4;
    QTest::newRow("shorter") << "alles alles\nalles" << "alles" << "" << 0 << 3;
    // Inserted text must not be searched again. The three "a" of the text give exactly three
    // replacements, while a search that went back into "aa" would find a new match each time.
    QTest::newRow("replacement holds the needle") << "aa a" << "a" << "aa" << 0 << 3;
    // "oder" and "derb" contain the needle but are other words, which leaves two matches.
    QTest::newRow("whole words") << "oder der\nderb der" << "der" << "die" << int(FindTarget::WholeWord) << 2;
    QTest::newRow("match case, umlauts") << "Grün grün GRÜN" << "grün" << "blau" << int(FindTarget::MatchCase) << 1;
    QTest::newRow("none") << "abc" << "x" << "y" << 0 << 0;
}

// Replace All as one edit gives what replacing match by match gives: the
// text, the caret, and every undo and redo step in between.
void BoxFindTest::replaceAllInOneEditMatchesOneByOne()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QString, replacement);
    QFETCH(int, options);
    QFETCH(int, count);

    // One complete set of clipboard, box, undo engine and target for each way of replacing, so
    // that neither touches the other. The members are built in this order because the engine takes
    // the clipboard's address and the target the box's.
    struct Side
    {
        FakeClipboard clipboard;
        RichTextBox box;
        clsUndo engine{&clipboard};
        BoxFindTarget target{&box, [this](const QString &t) { engine.InsertText(t, true); },
                             [this](const QList<EditableText::Range> &r, const QString &t) { engine.ReplaceRanges(r, t); }};
        explicit Side(const QString &text)
        {
            box.setText(text);
            engine.setRichBox(&box);
            // The box is filled before the reset, so the undo steps counted later come from
            // Replace All alone.
            engine.Reset();
        }
    };
    Side batch(text);
    Side single(text);
    QCOMPARE(batch.target.replaceAll(needle, replacement, options), qint64(count));
    // The qualified name calls the base class's replaceAll, even though the target is a
    // BoxFindTarget.
    QCOMPARE(single.target.FindTarget::replaceAll(needle, replacement, options), qint64(count));
    QCOMPARE(batch.box.Text(), single.box.Text());
    QCOMPARE(batch.box.SelStart() + batch.box.SelLength(), single.box.SelStart() + single.box.SelLength());
    // Though made as one edit, the batch has to leave one undo step for each match.
    QCOMPARE(batch.engine.UndoCount(), qint32(count));
    QCOMPARE(single.engine.UndoCount(), qint32(count));
    QStringList undone;
    for (int i = 0; i < count; ++i) {
        batch.engine.Undo();
        single.engine.Undo();
        QCOMPARE(batch.box.Text(), single.box.Text());
        undone << batch.box.Text();
    }
    // After as many undos as matches the first text is back. The box gives its line breaks as
    // "\r\n", so the row's "\n" is converted for the comparison.
    QCOMPARE(batch.box.Text(), text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    for (int i = 0; i < count; ++i) {
        batch.engine.Redo();
        single.engine.Redo();
        QCOMPARE(batch.box.Text(), single.box.Text());
    }
}

QTEST_MAIN(BoxFindTest)
#include "tst_box_find.moc"
