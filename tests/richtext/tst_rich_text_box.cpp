#include "PendingCharFormats.h"
#include "PreparedLineBreaks.h"
#include "RichTextBox.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <climits>
#include <functional>

namespace {
// Calls back on every paint of the watched widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<void()> painted)
        : m_painted(std::move(painted))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

// Box offset of every document position, counted the slow way.
QVector<int> offsetsByWalking(const QTextDocument &doc)
{
    // The raw text keeps separators as single characters, so an index into it is a document
    // position. For "a\\nb" the result is 0, 1, 3, 4: the break at position 1 pushes the "b" to
    // offset 3.
    const QString raw = doc.toRawText();
    QVector<int> offsets;
    int offset = 0;
    for (const QChar c : raw) {
        offsets.append(offset);
        const bool lineBreak = c == QChar::ParagraphSeparator || c == QChar::LineSeparator
                            || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1;
        offset += lineBreak ? 2 : 1;
    }
    // The position behind the last character is a valid caret as well. Its offset is the text's
    // length, and for an empty document it is the only entry, 0.
    offsets.append(offset);
    return offsets;
}

// Holds the box against the slow count in both directions, including the end position. Only
// offsets at which a position begins are asked back; the middle of a break belongs to no position
// of its own. A failing QCOMPARE leaves this helper, not the calling test, which runs on but is
// recorded as failed.
void verifyTable(const RichTextBox &box)
{
    const QVector<int> expected = offsetsByWalking(*box.document());
    QCOMPARE(box.TextLength(), expected.last());
    QCOMPARE(box.Text().size(), expected.last());
    for (int pos = 0; pos < expected.size(); ++pos) {
        QCOMPARE(box.offsetFromPosition(pos), expected[pos]);
        QCOMPARE(box.positionFromOffset(expected[pos]), pos);
    }
}

const QString Sample = QStringLiteral("Zeile eins\nÄpfel und Öl\n\nStraße \U0001F642 Ende");

// What the screen shows of the box's text area against a fresh paint of
// the same state: they differ where pixels were moved and not painted again.
bool screenShowsFreshPaint(RichTextBox &box)
{
    QWidget *view = box.viewport();
    const QPoint at = view->mapTo(&box, QPoint(0, 0));
    const QImage shown = box.screen()
                             ->grabWindow(box.winId(), at.x(), at.y(), view->width(), view->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown == fresh;
}
}

class TestRichTextBox : public QObject
{
    Q_OBJECT
private slots:
    void offsets_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("line");
        QTest::newRow("first word") << 0 << 5 << "Zeile" << 0;
        QTest::newRow("umlaut after a break") << 12 << 5 << "Äpfel" << 1;
        QTest::newRow("word ending a line") << 22 << 2 << "Öl" << 1;
        QTest::newRow("after an empty line") << 28 << 6 << "Straße" << 3;
        QTest::newRow("emoji is two units") << 35 << 2 << "\U0001F642" << 3;
        QTest::newRow("word after the emoji") << 38 << 4 << "Ende" << 3;
        QTest::newRow("across a break") << 6 << 8 << "eins\r\nÄp" << 0;
        QTest::newRow("the break itself") << 10 << 2 << "\r\n" << 0;
        // Offset 11 lies between the two halves of the break, where the document has no position,
        // so the selection grows to the whole break and its length reads back as 2.
        QTest::newRow("half a break takes it whole") << 10 << 1 << "\r\n" << 0;
        // The start falls back from 11 to 10, and the length is counted from there: 10 + 3 = 13,
        // which ends behind the "Ä".
        QTest::newRow("from inside a break") << 11 << 3 << "\r\nÄ" << 0;
        QTest::newRow("caret at the end") << 42 << 0 << "" << 3;
        QTest::newRow("everything") << 0 << 42 << QString(Sample).replace("\n", "\r\n") << 0;
    }

    void offsets()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, selected);
        QFETCH(int, line);
        RichTextBox box;
        box.setText(Sample);
        QCOMPARE(box.TextLength(), 42);
        QVERIFY(box.setSelStart(start));
        QVERIFY(box.setSelLength(length));
        QCOMPARE(box.SelText(), selected);
        // Compared with the expected text instead of the requested length, since a request that
        // cuts a break in half comes back longer than it was asked.
        QCOMPARE(box.SelLength(), selected.size());
        QCOMPARE(box.GetLineFromChar(start), line);
        // The selection covers exactly those characters of the document.
        const QString plain = box.Text();
        // The start is read back from the box because it can differ from the one that was set, as
        // with 11, which becomes 10.
        QCOMPARE(plain.mid(box.SelStart(), box.SelLength()), selected);
    }

    void textUsesCrLf()
    {
        RichTextBox box;
        box.setText(QStringLiteral("eins\r\nzwei\ndrei"));
        QCOMPARE(box.Text(), QStringLiteral("eins\r\nzwei\r\ndrei"));
        QCOMPARE(box.TextLength(), 16);
        // The existing "\\r\\n" has to become one break, not two; otherwise there would be an
        // empty fourth block and the length would be 18.
        QCOMPARE(box.document()->blockCount(), 3);

        QVERIFY(box.setSelStart(4));
        QVERIFY(box.setSelLength(6));
        QCOMPARE(box.SelText(), QStringLiteral("\r\nzwei"));
        box.setSelText(QStringLiteral(" und\r\nvier"));
        QCOMPARE(box.Text(), QStringLiteral("eins und\r\nvier\r\ndrei"));
        // The caret ends behind the inserted text: 4 + 10 = 14, with the break inside it counted
        // as two.
        QCOMPARE(box.SelStart(), 14);
        QCOMPARE(box.SelLength(), 0);
        verifyTable(box);
    }

    // Part of a reading: a selection at 10 holding "zu da" is highlighted
    // word by word at the words' own characters.
    void highlightsWordsOfASelection()
    {
        RichTextBox box;
        box.setText(QStringLiteral("Ein Satz\r\nzu da\r\nRest"));
        QVERIFY(box.setSelStart(10));
        QVERIFY(box.setSelLength(5));
        QCOMPARE(box.SelText(), QStringLiteral("zu da"));
        // Kept outside the loop because the words' offsets count from the start of the original
        // selection, which the first highlight replaces.
        const int position = box.SelStart();

        const QList<QPair<int, int>> words = {{0, 2}, {3, 2}};
        const QStringList expected = {QStringLiteral("zu"), QStringLiteral("da")};
        for (int i = 0; i < words.size(); ++i) {
            QVERIFY(box.setSelStart(position + words[i].first));
            QVERIFY(box.setSelLength(words[i].second));
            QCOMPARE(box.SelStart(), i == 0 ? 10 : 13);
            QCOMPARE(box.SelLength(), 2);
            QCOMPARE(box.SelText(), expected[i]);
        }
    }

    void outOfRangeIsRefused()
    {
        RichTextBox box;
        box.setText(QStringLiteral("ab\ncd"));   // length 6
        QVERIFY(box.setSelStart(4));
        QVERIFY(box.setSelLength(2));
        // The start is 4 and the length 2 here. A refused call must return false and leave both as
        // they are, which the three comparisons after the refusals prove.
        QVERIFY(!box.setSelStart(-1));
        QVERIFY(!box.setSelStart(7));
        QVERIFY(!box.setSelStart(INT_MAX));
        QVERIFY(!box.setSelLength(-1));
        // Only two characters follow the start at 4, so 3 would end at 7, one behind the text.
        // INT_MAX added to 4 does not fit an int, so the range has to be judged without relying on
        // that sum.
        QVERIFY(!box.setSelLength(3));
        QVERIFY(!box.setSelLength(INT_MAX));
        QCOMPARE(box.SelText(), QStringLiteral("cd"));
        QCOMPARE(box.SelStart(), 4);
        QCOMPARE(box.SelLength(), 2);
        QCOMPARE(box.GetLineFromChar(-1), -1);
        QCOMPARE(box.GetLineFromChar(7), -1);
        // The end of the text still belongs to the last line, while one further gives -1.
        QCOMPARE(box.GetLineFromChar(6), 1);
        QVERIFY(box.setSelStart(6));   // the end is a valid caret
        QVERIFY(box.setSelLength(0));

        RichTextBox empty;
        QCOMPARE(empty.TextLength(), 0);
        QCOMPARE(empty.Text(), QString());
        QVERIFY(empty.setSelStart(0));
        QVERIFY(!empty.setSelStart(1));
        QVERIFY(!empty.setSelLength(1));
        QCOMPARE(empty.GetLineFromChar(0), 0);
    }

    // The break table is kept up to date edit by edit; every kind of edit
    // must leave it equal to a fresh count.
    void tableFollowsEdits()
    {
        RichTextBox box;
        box.setText(QStringLiteral("eins\nzwei\ndrei\nvier"));
        verifyTable(box);

        // The cursor works on the document directly, past the box's own setters, so the table has
        // to follow from what the document reports. Positions given to it are document positions:
        // 6 is offset 7, behind the "z" of "zwei".
        QTextCursor cursor(box.document());
        cursor.setPosition(6);
        cursor.insertText(QStringLiteral("x\ny"));          // a break inside a line
        verifyTable(box);
        cursor.setPosition(3);
        // After the insertion the breaks are at 4, 7 and 12. The range from 3 to 12 takes the
        // first two and stops just before the third, which has to survive and move to 3.
        cursor.setPosition(12, QTextCursor::KeepAnchor);  // across two breaks
        cursor.removeSelectedText();
        verifyTable(box);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("\n"));          // at the very end
        verifyTable(box);
        cursor.deletePreviousChar();
        verifyTable(box);
        // Undo and redo bring breaks back or take them away without any insert or remove call on
        // the cursor.
        box.document()->undo();
        verifyTable(box);
        box.document()->undo();
        verifyTable(box);
        box.document()->redo();
        verifyTable(box);

        cursor.setPosition(2);
        // The br becomes a line separator inside a block, so counting blocks alone would miss this
        // break.
        cursor.insertHtml(QStringLiteral("<b>fett</b><br>neu<p>absatz</p>"));  // line separator
        verifyTable(box);
        QVERIFY(box.Text().contains(QStringLiteral("fett\r\nneu")));
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Qt reports a format change as characters removed and added again, though the text is the
        // same; no break may be lost or counted twice.
        cursor.mergeCharFormat(bold);                     // format only
        verifyTable(box);

        box.selectAll();
        // Ends in a break, which leaves an empty last line: the length is 6 and the final position
        // must still be right.
        box.setSelText(QStringLiteral("a\r\nb\r\n"));
        verifyTable(box);
        box.clear();
        verifyTable(box);
        // A table puts characters of its own into the raw text at the borders of its cells, and
        // the slow count takes these as breaks too.
        box.setHtml(QStringLiteral("<table><tr><td>a</td><td>b</td></tr></table>c"));
        verifyTable(box);
    }

    // Reports that do not say what happened: a lone line separator
    // overtyped with "a" as (0, 1, 0) or (0, 1, 1), a replacement reported
    // as a removal only, a change reported at the wrong place. The table
    // must come out as a fresh build, whatever the report.
    void tableMendsAmbiguousReports_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        const QString ls(QChar::LineSeparator);
        QTest::newRow("separator overtyped, reported removed") << ls << "a" << 0 << 1 << 0;
        QTest::newRow("separator overtyped, reported replaced") << ls << "a" << 0 << 1 << 1;
        // The report covers no character at all, so looking only at the reported range would leave
        // the old break in the table.
        QTest::newRow("separator overtyped, reported unchanged") << ls << "a" << 0 << 0 << 0;
        QTest::newRow("inside a line, reported removed") << "ab" + ls + "cd" << "abxcd" << 2 << 1 << 0;
        // The reported range holds the unchanged "b", while the break that went away was at 2.
        // Left in the table, it would put position 3 at offset 4 instead of 3.
        QTest::newRow("reported one place early") << "ab" + ls + "cd" << "abxcd" << 1 << 1 << 1;
        QTest::newRow("separator typed, reported as a letter") << "abcd" << "ab" + ls + "d" << 2 << 1 << 1;
        // One kind of break takes the place of the other, so position 3 has to stay at offset 4.
        QTest::newRow("paragraph for separator") << "ab" + ls + "cd" << "ab\ncd" << 2 << 1 << 1;
    }
    void tableMendsAmbiguousReports()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, from);
        QFETCH(int, removed);
        QFETCH(int, added);
        // A bare document with a table of its own: nothing connects the two, so the table learns
        // of the new text only through the made-up report given to update().
        QTextDocument doc;
        doc.setPlainText(before);
        LineBreakTable table;
        table.rebuild(doc);
        doc.setPlainText(after);
        table.update(doc, from, removed, added);
        LineBreakTable fresh;
        fresh.rebuild(doc);
        QCOMPARE(table.breakCount(), fresh.breakCount());
        for (int pos = 0; pos < doc.characterCount(); ++pos)
            QCOMPARE(table.offsetFromPosition(pos), fresh.offsetFromPosition(pos));
    }

    // The table the box keeps through random edits against one built from
    // the document afresh. Qt reports some changes ambiguously (a lone line
    // separator overtyped reads as one character removed and one added at
    // the same place; edits inside an edit block come merged).
    void tableAfterRandomEditsMatchesAFreshBuild_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds, each its own row: a failing sequence of edits comes out the same when that
        // row is run again.
        for (quint32 seed : {1u, 2u, 3u, 17u, 2028u, 4711u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void tableAfterRandomEditsMatchesAFreshBuild()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // Chosen for trouble: both kinds of break alone, next to a letter and next to each other,
        // and an emoji that takes two positions.
        const QString pieces[] = {QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral(" "),
                                  QStringLiteral("\n"), QString(QChar::LineSeparator),
                                  QString(QChar::LineSeparator) + QStringLiteral("x"), QStringLiteral("\u00e9"),
                                  QStringLiteral("\U0001F642"), QStringLiteral("z\n") + QChar(QChar::LineSeparator)};
        // Joins one to three random pieces, so breaks of both kinds can also meet across the
        // seams.
        const auto piece = [&] {
            QString text;
            for (int n = int(random.bounded(3)) + 1; n > 0; --n)
                text += pieces[random.bounded(int(std::size(pieces)))];
            return text;
        };
        RichTextBox box;
        box.setText(QString(QChar::LineSeparator));
        for (int step = 0; step < 300; ++step) {
            // The document counts a closing separator that no cursor can pass, so the last valid
            // position is one less than the count. Both ends are drawn from 0 to that position
            // inclusive, in either order; when they are equal, an overtype is a plain insertion
            // and a removal does nothing.
            const int length = box.document()->characterCount() - 1;
            const int a = int(random.bounded(length + 1));
            const int b = int(random.bounded(length + 1));
            QTextCursor cursor(box.document());
            cursor.setPosition(a);
            cursor.setPosition(b, QTextCursor::KeepAnchor);
            QString op;
            switch (random.bounded(6)) {
            case 0: // overtype the selection
                op = QStringLiteral("overtype");
                cursor.insertText(piece());
                break;
            case 1:
                op = QStringLiteral("remove");
                cursor.removeSelectedText();
                break;
            case 2: // typed, as the user does
                op = QStringLiteral("type");
                // The key goes to the widget, which types at its own cursor; the local one is a
                // separate object and has to be handed over first.
                box.setTextCursor(cursor);
                QTest::keyClicks(&box, QStringLiteral("q"));
                break;
            case 3: // several changes reported as one
                op = QStringLiteral("edit block");
                cursor.beginEditBlock();
                cursor.removeSelectedText();
                cursor.insertText(piece());
                // The count is asked again here because the two edits before it have changed the
                // length.
                cursor.setPosition(int(random.bounded(cursor.document()->characterCount())));
                cursor.insertText(piece());
                cursor.endEditBlock();
                break;
            case 4:
                op = QStringLiteral("sel text");
                box.setTextCursor(cursor);
                // Hands the box its own kind of break, so the path from "\\r\\n" into the document
                // is part of the sequence; line separators in the piece stay as they are.
                box.setSelText(piece().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
                break;
            default: // everything overtyped, the case Qt reports as (0, n, m)
                op = QStringLiteral("select all and overtype");
                cursor.select(QTextCursor::Document);
                // Overtyping with a single "a" half of the time makes all breaks vanish at once.
                // It also keeps the text from growing through all 300 steps.
                cursor.insertText(random.bounded(2) ? QStringLiteral("a") : piece());
                break;
            }
            // Built anew after each step, so that the message names the very edit after which the
            // tables part, not a later one that merely shows the difference.
            LineBreakTable fresh;
            fresh.rebuild(*box.document());
            const QString where = QStringLiteral("step %1 (%2): %3")
                                      .arg(step)
                                      .arg(op, box.document()->toRawText().toHtmlEscaped().left(80));
            QVERIFY2(box.TextLength() == fresh.textLength(), qPrintable(where));
            for (int pos = 0; pos < box.document()->characterCount(); ++pos)
                QVERIFY2(box.offsetFromPosition(pos) == fresh.offsetFromPosition(pos), qPrintable(where));
        }
    }

    // One line of 1 MiB without a blank (a minified file): word wrapping
    // would take a minute to lay it out before the box could be shown. It
    // wraps anywhere; prose keeps its words whole.
    void overlongLineWrapsAnywhereAndShowsAtOnce()
    {
        RichTextBox box;
        box.resize(600, 400);
        box.setText(QStringLiteral("Ein Satz aus Wörtern."));
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        box.setText(QStringLiteral("Anfang ") + QString(1024 * 1024, QLatin1Char('x')) + QStringLiteral(" Ende"));
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAnywhere);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Laid out and answering: the end of the text is reachable.
        box.moveCursor(QTextCursor::End);
        QCOMPARE(box.textCursor().block().text().right(4), QStringLiteral("Ende"));
        // A document higher than the box shows that the long line was really broken into many, not
        // just left running out to the right.
        QVERIFY(box.document()->documentLayout()->documentSize().height() > box.height());
        // The mode is chosen anew for each text: one overlong line must not leave later prose
        // broken inside its words.
        box.setText(QStringLiteral("Wieder Prosa."));
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // A window holding such a line comes up before the line is laid out:
    // the box's first paint goes out unlaid, the layout follows at the wrap
    // width the box has by then (also one set after it was sized).
    void longParagraphIsLaidOutAfterTheFirstPaint_data()
    {
        QTest::addColumn<bool>("documentSetIn");
        QTest::newRow("the box's own document") << false;
        // As the document window gives the box its model's document.
        QTest::newRow("a document set in before") << true;
    }
    void longParagraphIsLaidOutAfterTheFirstPaint()
    {
        QFETCH(bool, documentSetIn);
        RichTextBox box;
        if (documentSetIn)
            box.setDocument(new QTextDocument(&box));
        box.resize(400, 200);
        box.setRightMargin(150);
        const QString text = QStringLiteral("Anfang") + QString(1 << 20, QLatin1Char('y')) + QStringLiteral("Ende");
        box.setText(text);
        int linesAtFirstPaint = -1;
        PaintWatch watch([&] {
            if (linesAtFirstPaint < 0)
                linesAtFirstPaint = box.document()->firstBlock().layout()->lineCount();
        });
        box.viewport()->installEventFilter(&watch);
        box.show();
        box.setRightMargin(220);
        QTRY_VERIFY(linesAtFirstPaint >= 0);
        QCOMPARE(linesAtFirstPaint, 0);
        const QTextLayout *layout = box.document()->firstBlock().layout();
        QTRY_VERIFY(layout->lineCount() > 1000);
        QCOMPARE(box.RightMargin(), 220);
        for (int i = 0; i + 1 < layout->lineCount(); ++i)
            QVERIFY(layout->lineAt(i).naturalTextWidth() <= 220);
        QVERIFY(layout->lineAt(0).naturalTextWidth() > 160);
        QCOMPARE(box.Text(), text);

        // Laid out without the font's optional shaping, also after a new
        // font; the next text of ordinary paragraphs is shaped again.
        const auto unshaped = [&box] {
            return (box.document()->defaultFont().styleStrategy() & QFont::PreferNoShaping) != 0;
        };
        QVERIFY(unshaped());
        box.setFont(QFont(QStringLiteral("Arial"), 12));
        QVERIFY(unshaped());

        // Typing into it goes on from there.
        box.moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, QStringLiteral("!"));
        QCOMPARE(box.TextRange(box.TextLength() - 5, 5), QStringLiteral("Ende!"));
        QVERIFY(layout->lineCount() > 1000);

        box.setText(QStringLiteral("Ein kurzer Absatz."));
        QVERIFY(!unshaped());
        QCOMPARE(box.document()->defaultFont().pointSize(), 12);
    }

    void typedKeysKeepTheTable()
    {
        RichTextBox box;
        box.setText(QStringLiteral("Hallo Welt"));
        box.moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, QStringLiteral("ab"));
        QTest::keyClick(&box, Qt::Key_Return);
        // Shift and Return give a line separator within the paragraph, unlike the Return before
        // it, so both kinds of break are typed.
        QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&box, QStringLiteral("cd"));
        // The caret goes between "c" and "d"; the two backspaces then delete the "c" and the line
        // separator. What remains is one break, with the caret at position 13, which is offset 14.
        QTest::keyClick(&box, Qt::Key_Left);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.Text(), QStringLiteral("Hallo Weltab\r\nd"));
        QCOMPARE(box.SelStart(), 14);
        verifyTable(box);
    }

    void selectionStaysVisibleWithoutFocus()
    {
        RichTextBox box;
        QVERIFY(!box.HideSelection());
        // Reads the palette anew at each call and asks whether an unfocused box paints its
        // selection in the same colours as a focused one.
        auto same = [&box] {
            const QPalette p = box.palette();
            return p.color(QPalette::Inactive, QPalette::Highlight) == p.color(QPalette::Active, QPalette::Highlight)
                && p.color(QPalette::Inactive, QPalette::HighlightedText)
                       == p.color(QPalette::Active, QPalette::HighlightedText);
        };
        QVERIFY(same());

        // A new palette, as a skin brings one, keeps the rule.
        QPalette skin = box.palette();
        skin.setColor(QPalette::Active, QPalette::Highlight, Qt::red);
        // Deliberately different from the active red: the box has to replace this grey with the
        // active colour when it takes the palette.
        skin.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
        box.setPalette(skin);
        QCOMPARE(box.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::red));
        box.setStyleSheet(QStringLiteral("QTextEdit { selection-background-color: green; }"));
        // A style sheet takes effect when the widget is polished, which for a box that was not
        // shown has to be asked for.
        box.ensurePolished();
        QVERIFY(same());

        box.setHideSelection(true);
        // Hiding works by colour: without focus the selection is painted like the background,
        // while the selection itself stays.
        QCOMPARE(box.palette().color(QPalette::Inactive, QPalette::Highlight),
                 box.palette().color(QPalette::Inactive, QPalette::Base));
        box.setHideSelection(false);
        QVERIFY(same());
    }

    void changeAndSelChange()
    {
        RichTextBox box;
        QSignalSpy change(&box, &RichTextBox::Change);
        QSignalSpy selChange(&box, &RichTextBox::SelChange);
        box.setText(QStringLiteral("eins zwei drei"));
        QVERIFY(change.count() >= 1);
        // Lets anything the new text left for the event loop arrive before the spies are emptied,
        // so the counts below start at zero.
        QCoreApplication::processEvents();
        change.clear();
        selChange.clear();

        // A highlight moves the selection once.
        QVERIFY(box.setSelStart(5));
        QVERIFY(box.setSelLength(4));
        // The start only becomes pending, and the length then sets both ends in one move. Moving
        // the cursor at each call would report twice.
        QCOMPARE(selChange.count(), 1);
        QCOMPARE(box.SelText(), QStringLiteral("zwei"));
        // A start alone reads back at once and reaches the widget by the
        // next event.
        QVERIFY(box.setSelStart(10));
        QCOMPARE(box.SelStart(), 10);
        QCOMPARE(box.SelLength(), 0);
        QCOMPARE(box.SelText(), QString());
        QTRY_COMPARE(selChange.count(), 2);
        // Named with its class to ask the widget's real cursor; the box's own textCursor() already
        // takes a pending start into account.
        QCOMPARE(box.QTextEdit::textCursor().position(), 10);
        QVERIFY(!box.QTextEdit::textCursor().hasSelection());
        QVERIFY(box.setSelStart(10));   // nothing moves, nothing is reported
        // A report could come late, so the events are run before the count is found unchanged.
        QCoreApplication::processEvents();
        QCOMPARE(selChange.count(), 2);
        QCOMPARE(change.count(), 0);

        box.setSelText(QStringLiteral("und "));
        QCOMPARE(change.count(), 1);
        QCOMPARE(box.Text(), QStringLiteral("eins zwei und drei"));
    }

    // The caret a start leaves pending is in place for everything that
    // follows it, and a cursor moved by other means wins over it.
    void pendingStartNeverGoesStale()
    {
        RichTextBox box;
        box.setText(QStringLiteral("eins zwei drei"));
        QVERIFY(box.setSelStart(5));
        // No event has run since the start was set, so the pending caret has to be put in place by
        // the call itself.
        QCOMPARE(box.textCursor().position(), 5);

        QVERIFY(box.setSelStart(10));
        box.setSelText(QStringLiteral("X"));
        QCOMPARE(box.Text(), QStringLiteral("eins zwei Xdrei"));

        QVERIFY(box.setSelStart(0));
        box.selectAll();                 // QTextEdit's own command
        QCoreApplication::processEvents();
        // The pending start at 0 must have been dropped: applied by the event loop now, it would
        // undo the selection of all 15 characters.
        QCOMPARE(box.SelLength(), 15);

        QVERIFY(box.setSelStart(2));
        // The key has to extend from the pending 2, not from the caret the widget had before,
        // which selects the "n" of "eins".
        QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(box.SelStart(), 2);
        QCOMPARE(box.SelText(), QStringLiteral("n"));
    }

    void mouseUpReportsButtonAndModifiers()
    {
        RichTextBox box;
        box.resize(300, 200);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy mouseUp(&box, &RichTextBox::MouseUp);
        QTest::mouseClick(box.viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(20, 30));
        QCOMPARE(mouseUp.count(), 1);
        QCOMPARE(mouseUp.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(mouseUp.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        // The click is given in the viewport's coordinates but reported in those of the box, which
        // differ by the frame around the viewport.
        QCOMPARE(mouseUp.at(0).at(2).toPoint(), box.viewport()->mapTo(&box, QPoint(20, 30)));
        QCOMPARE(box.contextMenuPolicy(), Qt::PreventContextMenu);
    }

    void highlightScrollsOnlyWhenHidden()
    {
        RichTextBox box;
        box.resize(300, 150);
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("Zeile %1 mit einigen Wörtern").arg(i, 3, 10, QChar('0'));
        box.setText(lines.join('\n'));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QScrollBar *bar = box.verticalScrollBar();
        QCOMPARE(bar->value(), 0);

        // Looks at the caret's rectangle, which stands at one end of the selection, and asks
        // whether all of it lies in the viewport.
        auto visible = [&box] {
            return box.viewport()->rect().contains(box.cursorRect());
        };
        // Line 150 is far below: the view follows.
        const QString plain = box.Text();
        // The numbers are padded to three digits, so this text occurs in one line only, and the
        // number begins 6 characters after the line's start.
        const int far = plain.indexOf(QStringLiteral("Zeile 150"));
        QVERIFY(box.setSelStart(far));
        QVERIFY(box.setSelLength(5));
        QVERIFY(bar->value() > 0);
        QVERIFY(visible());
        QCOMPARE(box.SelText(), QStringLiteral("Zeile"));

        // The next words of the same line are in view: no movement.
        const int scrolled = bar->value();
        QVERIFY(box.setSelStart(far + 6));
        QVERIFY(box.setSelLength(3));
        QCOMPARE(box.SelText(), QStringLiteral("150"));
        QCOMPARE(bar->value(), scrolled);
        // A word already visible higher up does not move the view either.
        const int above = plain.indexOf(QStringLiteral("Zeile 149"));
        QVERIFY(box.setSelStart(above));
        QVERIFY(box.setSelLength(5));
        QCOMPARE(bar->value(), scrolled);
        QVERIFY(visible());
    }

    // What the screen shows after each highlight of a reading must be what
    // a fresh paint of the box shows: a page turn near the end of the text,
    // where the view cannot move a whole page, once left the previous
    // word's highlight on screen. Whether the view is stopped short depends
    // on how many lines it shows, hence several heights.
    void highlightsLeaveNoTraceOnScreen_data()
    {
        QTest::addColumn<int>("height");
        for (int height : {121, 160, 190, 241})
            QTest::addRow("%d pixels", height) << height;
    }
    void highlightsLeaveNoTraceOnScreen()
    {
        QFETCH(int, height);
        RichTextBox box;
        box.setCursorWidth(0);   // no blinking caret in the pictures
        box.resize(300, height);
        QStringList paragraphs;
        for (int i = 0; i < 30; ++i)
            paragraphs << QStringLiteral("Absatz %1 endet hier.").arg(i);
        box.setText(paragraphs.join(QStringLiteral("\n\n")));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto traceLeft = [&box] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return !screenShowsFreshPaint(box);
        };
        const QString text = box.Text();
        const QRegularExpression word(QStringLiteral("\\S+"));
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QVERIFY(box.setSelStart(int(m.capturedStart())));
            QVERIFY(box.setSelLength(int(m.capturedLength())));
            QVERIFY2(!traceLeft(), qPrintable(QStringLiteral("after \"%1\" at %2").arg(m.captured()).arg(m.capturedStart())));
        }
        QVERIFY(box.verticalScrollBar()->value() > 0);
    }

    // Reading from the caret selects the rest of the text; the view stays at
    // the caret instead of running to the end of the document.
    void longSelectionKeepsTheView()
    {
        RichTextBox box;
        box.resize(300, 150);
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("Zeile %1").arg(i);
        box.setText(lines.join('\n'));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The "\\r" closes the line, so the match is the line numbered 2, near enough to the top
        // to be visible without scrolling.
        QVERIFY(box.setSelStart(box.Text().indexOf(QStringLiteral("Zeile 2\r"))));
        // SelStart() already gives the start just set, though it is still pending, so the length
        // reaches exactly to the end of the text.
        QVERIFY(box.setSelLength(box.TextLength() - box.SelStart()));
        QCOMPARE(box.verticalScrollBar()->value(), 0);
        QVERIFY(box.SelText().endsWith(QStringLiteral("Zeile 299")));
    }

    // A long paragraph keeps its shaped text: without it every paint of
    // the caret shapes the whole paragraph again. Short ones do not.
    void longParagraphsKeepTheirLayout()
    {
        const QString longRun = QStringLiteral("Wort ").repeated(8000);   // 40,000 characters
        const auto kept = [](const QTextBlock &block) { return block.layout()->cacheEnabled(); };

        RichTextBox box;
        box.setText(QStringLiteral("kurz\n") + longRun);
        QVERIFY(!kept(box.document()->firstBlock()));
        QVERIFY(kept(box.document()->lastBlock()));

        // Two paragraphs joined by an edit.
        box.setText(longRun.left(10000) + QLatin1Char('\n') + longRun.left(10000));
        QVERIFY(!kept(box.document()->firstBlock()));
        QTextCursor join(box.document());
        join.setPosition(10000);
        join.deleteChar();
        QCOMPARE(box.document()->blockCount(), 1);
        QVERIFY(kept(box.document()->firstBlock()));

        // A document made elsewhere (a large file is read on a worker thread).
        auto *loaded = new QTextDocument(&box);
        QTextCursor(loaded).insertText(longRun);
        box.setDocument(loaded);
        QVERIFY(kept(loaded->firstBlock()));
        QCOMPARE(box.TextLength(), longRun.size());
    }

    // A long plain document is laid out where it is shown: a word
    // highlighted far down, and the caret at the end, lay out the lines
    // around them, not every paragraph before. What shows is the text
    // there, with the highlight; a click lands on the word, and edits, find
    // and the line break table go on as in a short text.
    void longTextIsLaidOutWhereShown()
    {
        RichTextBox box;
        box.resize(400, 300);
        QStringList paragraphs;
        for (int i = 0; i < 20000; ++i)
            paragraphs << QStringLiteral("Absatz %1: Die Sonne stand schon hoch über den Dächern der Stadt, "
                                         "als wir endlich aufbrachen.").arg(i, 5, 10, QChar('0'));
        box.setText(paragraphs.join('\n'));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCoreApplication::processEvents();
        const QTextDocument *doc = box.document();
        const auto laidOut = [doc] {
            int count = 0;
            for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
                count += block.layout()->lineCount() > 0;
            return count;
        };
        const QString text = box.Text();
        const int far = int(text.indexOf(QStringLiteral("Absatz 15000"))) + 14;
        QVERIFY(box.setSelStart(far));
        QVERIFY(box.setSelLength(3));
        box.ensureCursorVisible();
        QCOMPARE(box.SelText(), QStringLiteral("Die"));
        QVERIFY2(laidOut() < 500, qPrintable(QString::number(laidOut())));
        const QRect word = box.cursorRect();
        QVERIFY(box.viewport()->rect().contains(word));
        QCOMPARE(box.offsetFromPosition(box.cursorForPosition(word.center() - QPoint(4, 0)).position()),
                 far + 2);

        // The picture shows the highlight where the word is.
        QCoreApplication::processEvents();
        const QImage shown = box.viewport()->grab().toImage();
        const QColor highlight = box.palette().color(QPalette::Highlight);
        int highlighted = 0;
        for (int x = 0; x < shown.width(); ++x)
            highlighted += shown.pixelColor(x, word.center().y()) == highlight;
        QVERIFY(highlighted > 5);

        // Typing, a new paragraph and find, down there.
        box.setFocus();
        QTest::keyClicks(&box, QStringLiteral("neu "));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(doc->blockCount(), 20001);
        QCOMPARE(box.Text().mid(far, 7), QStringLiteral("neu \r\n "));
        QVERIFY(box.viewport()->rect().contains(box.cursorRect()));
        const QTextCursor found = doc->find(QStringLiteral("Absatz 19999"));
        QVERIFY(!found.isNull());
        box.setTextCursor(found);
        QVERIFY(box.viewport()->rect().contains(box.cursorRect()));
        QVERIFY2(laidOut() < 1000, qPrintable(QString::number(laidOut())));
        verifyTable(box);
    }

    // The paragraphs a long text's layout only estimated get their real
    // heights as they are painted, the lines below them moving up or down:
    // what the screen shows after Ctrl+End, after a drag of the bar to the
    // end and after paging must be what a fresh paint shows. Painting a
    // strip at the top once left lines twice on screen and the caret a
    // line above the last one. Each paragraph fits its line but is
    // estimated at two.
    void estimatesGivingWayLeaveNoTraceOnScreen_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("step");
        for (const bool rich : {true, false})
            for (const char *step : {"Ctrl+End", "bar to the end", "PageDown"})
                QTest::addRow("%s, %s", rich ? "rich" : "plain", step) << rich << QString::fromLatin1(step);
    }
    void estimatesGivingWayLeaveNoTraceOnScreen()
    {
        QFETCH(bool, rich);
        QFETCH(QString, step);
        RichTextBox box;
        box.setCursorWidth(0);   // no blinking caret in the pictures
        const QString first = QStringLiteral("Im Garten 40 blüht die ");
        const QString middle = QStringLiteral("Rose Nummer 390, und der ");
        const QString last = QStringLiteral("Regen fällt leise.");
        box.setFont(QFont(QStringLiteral("Liberation Sans"), 10));
        const QFont font = box.document()->defaultFont();
        QFont bold = font;
        bold.setBold(true);
        // Lines wide enough for a paragraph but too narrow for its length
        // in the font's average characters: each is estimated at two.
        const QString sample = first + middle + last;
        const qreal natural = QFontMetricsF(bold).horizontalAdvance(sample);
        const qreal average = QFontMetricsF(font).averageCharWidth() * sample.size();
        QVERIFY2(natural * 1.1 < average, qPrintable(QStringLiteral("%1 %2").arg(natural).arg(average)));
        box.setRightMargin(int(std::lround((natural + average) / 2 + 2 * box.document()->documentMargin())));
        box.resize(600, 300);
        // Beyond the length from which the box lays a text out only as far
        // as it is shown.
        constexpr int Paragraphs = 16000;
        if (rich) {
            auto *doc = new QTextDocument(&box);
            doc->setDefaultFont(font);
            QTextCursor cursor(doc);
            QTextBlockFormat paragraph;
            paragraph.setTopMargin(12);
            paragraph.setBottomMargin(12);
            cursor.setBlockFormat(paragraph);
            QTextCharFormat strong, emphasis;
            strong.setFontWeight(QFont::Bold);
            emphasis.setFontItalic(true);
            QList<PendingCharFormats::Run> runs;
            for (int i = 0; i < Paragraphs; ++i) {
                if (i > 0)
                    cursor.insertBlock(paragraph, QTextCharFormat());
                cursor.insertText(first);
                runs.append({cursor.position(), 4, 0});
                cursor.insertText(QStringLiteral("Rose Nummer %1, und der ").arg(i % 400));
                runs.append({cursor.position(), 5, 1});
                cursor.insertText(last);
            }
            new PendingCharFormats(doc, {strong, emphasis}, runs);
            box.setDocument(doc);
        } else {
            QStringList paragraphs;
            for (int i = 0; i < Paragraphs; ++i)
                paragraphs << first + QStringLiteral("Rose Nummer %1, und der ").arg(i % 400) + last;
            box.setText(paragraphs.join(QStringLiteral("\n\n")));
        }
        QVERIFY(box.document()->characterCount() > RichTextBox::LazyLayoutChars);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCoreApplication::processEvents();
        box.setFocus();

        QWidget *view = box.viewport();
        auto settled = [&box] {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            return screenShowsFreshPaint(box);
        };
        QScrollBar *bar = box.verticalScrollBar();
        if (step == QLatin1String("Ctrl+End")) {
            QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
            QVERIFY(settled());
            // The caret stands on the last line, in view.
            const QTextBlock lastBlock = box.document()->lastBlock();
            const QRectF lastRect = box.document()->documentLayout()->blockBoundingRect(lastBlock);
            const QRect caret = box.cursorRect();
            QCOMPARE(box.textCursor().position(), lastBlock.position() + lastBlock.length() - 1);
            QVERIFY(view->rect().contains(caret.center()));
            QVERIFY(qAbs(caret.center().y() + bar->value() - lastRect.center().y()) < lastRect.height() / 2);
        } else if (step == QLatin1String("bar to the end")) {
            for (int i = 0; i < 4; ++i) {
                bar->setSliderDown(true);
                bar->setSliderPosition(bar->maximum());
                bar->setSliderDown(false);
                QVERIFY2(settled(), qPrintable(QStringLiteral("drag %1").arg(i)));
            }
        } else {
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(&box, Qt::Key_PageDown);
                QVERIFY2(settled(), qPrintable(QStringLiteral("page %1").arg(i)));
            }
        }
        // Neighbouring paragraphs in view do not overlap.
        const QTextDocument *doc = box.document();
        QTextBlock block = doc->findBlock(box.cursorForPosition(QPoint(0, 0)).position());
        for (QTextBlock next = block.next(); next.isValid(); block = next, next = next.next()) {
            const QRectF above = doc->documentLayout()->blockBoundingRect(block);
            const QRectF below = doc->documentLayout()->blockBoundingRect(next);
            QVERIFY(below.top() >= above.bottom());
            if (below.top() > bar->value() + view->height())
                break;
        }
    }

    // In a long text, a paragraph above the view laid out for the first
    // time (the caret moved up into it) leaves the text in view where it
    // is, though its real height differs from the estimate.
    void longTextStaysInViewWhenAboveIsLaidOut()
    {
        RichTextBox box;
        box.resize(400, 300);
        QStringList paragraphs;
        for (int i = 0; i < 20000; ++i)
            paragraphs << QStringLiteral("Absatz %1 mit Wörtern. ").arg(i).repeated(1 + (i * 7919) % 9);
        box.setText(paragraphs.join('\n'));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QScrollBar *bar = box.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        const QTextDocument *doc = box.document();
        QTextCursor shown(box.cursorForPosition(QPoint(5, 5)));
        const int top = box.cursorRect(shown).top();
        const qreal height = doc->documentLayout()->documentSize().height();
        const int first = shown.block().blockNumber();
        for (int i = first - 200; i < first - 100; ++i)
            doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(i));
        QVERIFY(doc->documentLayout()->documentSize().height() != height);   // the estimates were off
        QVERIFY(qAbs(box.cursorRect(shown).top() - top) <= 1);
        QCoreApplication::processEvents();
        QVERIFY(qAbs(box.cursorRect(shown).top() - top) <= 1);
    }

    // A table, a list or a picture pasted into a long plain text is laid
    // out by Qt's layout, which draws them.
    void richContentLeavesTheLongTextLayout()
    {
        RichTextBox box;
        box.resize(400, 300);
        box.setText(QStringLiteral("Ein Satz in einem langen Text.\n").repeated(40000));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QString layoutClass = QString::fromLatin1(box.document()->documentLayout()->metaObject()->className());
        QVERIFY(layoutClass != QLatin1String("QTextDocumentLayout"));
        QVERIFY(box.setSelStart(10));
        // As another Qt program's rich text is pasted.
        box.insertHtml(QStringLiteral("<table><tr><td>A</td><td>B</td></tr></table>"));
        QTRY_COMPARE(QString::fromLatin1(box.document()->documentLayout()->metaObject()->className()),
                     QStringLiteral("QTextDocumentLayout"));
        QVERIFY(!box.document()->rootFrame()->childFrames().isEmpty());
        QVERIFY(box.Text().contains(QStringLiteral("A\r\nB")));

        // Plain again, short: Qt's layout; long: the long text's.
        box.setText(QStringLiteral("kurz"));
        QCOMPARE(QString::fromLatin1(box.document()->documentLayout()->metaObject()->className()),
                 QStringLiteral("QTextDocumentLayout"));
        box.setText(QStringLiteral("Ein Satz in einem langen Text.\n").repeated(40000));
        QCOMPARE(QString::fromLatin1(box.document()->documentLayout()->metaObject()->className()), layoutClass);
    }

    // A document read on a worker thread brings its table of line breaks
    // along; one changed after that is read again.
    void documentReadyMadeElsewhere()
    {
        const QString text = QStringLiteral("Zeile eins\nZeile zwei\u2028weiter\n\nEnde");
        auto make = [](const QString &text, bool lineSeparators, bool changedAfter) {
            QTextDocument *doc = nullptr;
            QThread *worker = QThread::create([&] {
                doc = new QTextDocument;
                QTextCursor(doc).insertText(text);
                RichTextBox::prepareDocument(*doc, lineSeparators);
                if (changedAfter)
                    QTextCursor(doc).insertText(QStringLiteral("Neu\n\u2028"));
                doc->moveToThread(QCoreApplication::instance()->thread());
            });
            worker->start();
            worker->wait();
            delete worker;
            return doc;
        };
        for (const bool changedAfter : {false, true}) {
            RichTextBox box;
            QTextDocument *doc = make(text, true, changedAfter);
            doc->setParent(&box);
            box.setDocument(doc);
            verifyTable(box);
            QVERIFY(doc->findChildren<PreparedLineBreaks *>().isEmpty());
            QCOMPARE(box.Text().startsWith(QStringLiteral("Neu\r\n\r\n")), changedAfter);
        }
        // Paragraphs alone, as the file loader makes them, read by their
        // lengths.
        RichTextBox box;
        QTextDocument *doc = make(QStringLiteral("eins\nzwei\n\ndrei"), false, false);
        doc->setParent(&box);
        box.setDocument(doc);
        verifyTable(box);
    }

    void rightMargin()
    {
        RichTextBox box;
        box.setRightMargin(300);
        QCOMPARE(box.lineWrapMode(), QTextEdit::FixedPixelWidth);
        QCOMPARE(box.lineWrapColumnOrWidth(), 300);
        QCOMPARE(box.RightMargin(), 300);
        // A negative margin is refused and the 300 stays; 0 is valid and gives up the fixed width
        // for that of the widget.
        box.setRightMargin(-5);
        QCOMPARE(box.RightMargin(), 300);
        box.setRightMargin(0);
        QCOMPARE(box.lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(box.RightMargin(), 0);
    }

    // A margin given to a hidden box, before or after its text, wraps that
    // text once the box is shown, also when it does not change at the show.
    void marginOfAHiddenBoxWrapsOnceShown_data()
    {
        QTest::addColumn<bool>("textFirst");
        QTest::addColumn<int>("marginAtShow");
        QTest::newRow("empty box, same margin when shown") << false << 150;
        QTest::newRow("empty box, margin changed when shown") << false << 220;
        QTest::newRow("filled box") << true << 150;
    }

    void marginOfAHiddenBoxWrapsOnceShown()
    {
        QFETCH(bool, textFirst);
        QFETCH(int, marginAtShow);
        const QString text = QStringLiteral("Ein Satz, der so lang ist, dass er umbrechen muss. ").repeated(6);
        RichTextBox box;
        box.resize(400, 200);
        if (textFirst)
            box.setText(text);
        box.setRightMargin(150);
        if (!textFirst)
            box.setText(text);
        // In two rows this repeats the 150 already set. The wrapping must come out right even
        // though this call changes nothing.
        box.setRightMargin(marginAtShow);
        QCOMPARE(box.RightMargin(), marginAtShow);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.RightMargin(), marginAtShow);

        // Gives the width the text really takes in each laid out line. The text holds no break, so
        // the first block is all of it.
        const auto lineWidths = [&box] {
            QList<qreal> widths;
            const QTextLayout *layout = box.document()->firstBlock().layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                widths << layout->lineAt(i).naturalTextWidth();
            return widths;
        };
        const QList<qreal> widths = lineWidths();
        QVERIFY2(widths.size() > 3, qPrintable(QString::number(widths.size())));
        for (qreal width : widths)
            QVERIFY(width <= marginAtShow);
        // The first line must also come close to the margin. With 220 it has to exceed 160, which
        // a line still wrapped at the earlier 150 could not.
        QVERIFY(widths.first() > marginAtShow - 60);

        // Without a margin the text wraps at the width of the box, which at 400 is wider than
        // either margin and so needs fewer lines.
        box.setRightMargin(0);
        QVERIFY(lineWidths().size() < widths.size());
    }

    // The vertical scroll bar, there while the box was hidden, stays once it
    // is shown only for a text longer than the box.
    void scrollBarOnlyForALongText_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("barShown");
        QTest::newRow("short") << 2 << false;
        QTest::newRow("long") << 80 << true;
    }

    void scrollBarOnlyForALongText()
    {
        QFETCH(int, lines);
        QFETCH(bool, barShown);
        RichTextBox box;
        box.resize(300, 150);
        box.setRightMargin(250);
        // Makes a list of that many equal lines: 2 fit into a height of 150, 80 do not.
        box.setText(QStringList(lines, QStringLiteral("Eine Zeile")).join('\n'));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // Tried repeatedly, since the bar may appear or go only after the layout has been worked
        // through in the event loop.
        QTRY_COMPARE(box.verticalScrollBar()->isVisible(), barShown);
    }
};

QTEST_MAIN(TestRichTextBox)
#include "tst_rich_text_box.moc"
