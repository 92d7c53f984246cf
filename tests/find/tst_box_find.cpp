/*
 * Runs BoxFindTarget on a real RichTextBox. The rows of find_data() give text, needle, start and
 * options and expect the offset of the match, or -1. On a hit the box's selection is compared too,
 * because a replacement works on what find() has selected; the last test follows that second step
 * through the insert callback.
 */
#include "BoxFindTarget.h"
#include "RichTextBox.h"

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
};

void BoxFindTest::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");

    QTest::newRow("from the start") << "eins zwei" << "zwei" << 0 << 0 << 5;
    // "eins" takes 4 offsets and the line break 2, so "zwei" starts at 6.
    QTest::newRow("after a line break") << "eins\nzwei" << "zwei" << 0 << 0 << 6;
    QTest::newRow("second line, start on it") << "ab\nab" << "ab" << 1 << 0 << 4;
    QTest::newRow("never wraps") << "ab cd" << "ab" << 1 << 0 << -1;
    QTest::newRow("case folded") << "Hallo" << "hallo" << 0 << 0 << 0;
    QTest::newRow("match case") << "Hallo hallo" << "hallo" << 0 << int(FindTarget::MatchCase) << 6;
    // The "der" inside "oder" at 1 is passed over for the one at 5.
    QTest::newRow("whole word") << "oder der" << "der" << 0 << int(FindTarget::WholeWord) << 5;
    QTest::newRow("umlaut folded") << "GRÜN grün" << "grün" << 1 << 0 << 5;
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
    BoxFindTarget target(&box, {});
    QCOMPARE(target.find(needle, start, options), found);
    if (found >= 0) {
        QCOMPARE(box.SelStart(), found);
        QCOMPARE(box.SelLength(), needle.size());
        // The selection keeps the spelling of the text, "Hallo" for the needle "hallo", so both
        // sides are lowered.
        QCOMPARE(target.selText().toLower(), needle.toLower());
    }
}

void BoxFindTest::replacementGoesThroughTheInsertFunction()
{
    RichTextBox box;
    box.setText(QStringLiteral("alt und alt"));
    QStringList inserted;
    BoxFindTarget target(&box, [&](const QString &text) {
        inserted << text;
        box.setSelText(text);
    });
    QCOMPARE(target.find(QStringLiteral("alt"), 4, 0), 8);
    target.insertText(QStringLiteral("neu"));
    QCOMPARE(inserted, QStringList{QStringLiteral("neu")});
    QCOMPARE(box.Text(), QStringLiteral("alt und neu"));
    // 8 + 3: the sum is the same whether the new text is left selected or the caret stands behind
    // it.
    QCOMPARE(target.selStart() + target.selLength(), 11);
}

QTEST_MAIN(BoxFindTest)
#include "tst_box_find.moc"
