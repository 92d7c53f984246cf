/*
 * Checks how a RichTextBox takes rich text into its selection, gives it back out, and trades it
 * through clipboard data. Tests that need content first fill a fresh box with the same two
 * paragraphs, select a range by position, then set or read SelRTF and compare plain text, caret
 * and formats. Formats are looked up in the box's document through RtfProbe by searching for a
 * word, so the words must stay distinct. No state is shared between tests.
 */
#include "RichTextBox.h"
#include "RtfProbe.h"

#include <QMimeData>
#include <QtTest>

namespace {
// The box's clipboard conversions, reachable.
class Box : public RichTextBox
{
public:
    using RichTextBox::canInsertFromMimeData;
    using RichTextBox::createMimeDataFromSelection;
    using RichTextBox::insertFromMimeData;
};

// QVERIFY returns only from this helper: a rejected position marks the test as failed, but the
// calling test runs on.
void select(RichTextBox &box, int start, int length)
{
    QVERIFY(box.setSelStart(start));
    QVERIFY(box.setSelLength(length));
}

// "Hallo fette Welt" / "Zweite Zeile", "fette" bold, the first paragraph centred.
void fill(RichTextBox &box)
{
    // The second \pard resets \qc, so the centring stays with the first paragraph.
    box.setSelRTF("{\\rtf1\\pard\\qc Hallo {\\b fette} Welt\\par\\pard Zweite Zeile}");
}
}

class TestRichTextRtf : public QObject
{
    Q_OBJECT
private slots:
    void setSelRtfInsertsFormattedText()
    {
        RichTextBox box;
        fill(box);
        QCOMPARE(box.Text(), QStringLiteral("Hallo fette Welt\r\nZweite Zeile"));
        QCOMPARE(RtfProbe::describeAt(*box.document(), "fette").value("bold"), true);
        QCOMPARE(RtfProbe::describeAt(*box.document(), "Hallo").value("align"), int(Qt::AlignHCenter));
        QCOMPARE(RtfProbe::describeAt(*box.document(), "Zweite").value("align"), int(Qt::AlignLeft));
    }

    void pieceOfAParagraphKeepsTheParagraphsFormat()
    {
        RichTextBox box;
        fill(box);
        // Position 6 lies just behind "Hallo "; with length 0 the next call inserts and replaces
        // nothing.
        select(box, 6, 0);
        box.setSelRTF("{\\rtf1\\pard\\qr {\\i neu }}");
        QCOMPARE(box.Text(), QStringLiteral("Hallo neu fette Welt\r\nZweite Zeile"));
        QCOMPARE(RtfProbe::describeAt(*box.document(), "neu").value("italic"), true);
        // The inserted piece asks for \qr but has no \par, so the paragraph it lands in stays
        // centred.
        QCOMPARE(RtfProbe::describeAt(*box.document(), "neu").value("align"), int(Qt::AlignHCenter));
        // 6 plus the four characters of "neu ", trailing space included.
        QCOMPARE(box.SelStart(), 10);   // the caret after the insertion
        QCOMPARE(box.SelLength(), 0);
    }

    void setSelRtfWithOtherText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // Only "fette" goes; the spaces on both sides of it stay, hence two in a row.
        QTest::newRow("empty removes") << QString() << "Hallo  Welt\r\nZweite Zeile";
        // Braces and control words without an {\rtf header are inserted literally.
        QTest::newRow("plain text") << "{\\b x}" << "Hallo {\\b x} Welt\r\nZweite Zeile";
        QTest::newRow("plain text with a break") << "a\r\nb" << "Hallo a\r\nb Welt\r\nZweite Zeile";
    }

    void setSelRtfWithOtherText()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        RichTextBox box;
        fill(box);
        select(box, 6, 5);
        box.setSelRTF(value);
        QCOMPARE(box.Text(), text);
    }

    // What a removal keeps and what undoing it puts back: the characters,
    // their formats and the line break.
    void selRtfRestoresWhatWasRemoved()
    {
        RichTextBox box;
        fill(box);
        const auto before = RtfProbe::runs(*box.document());
        // A line break counts as two characters here: 10 for "fette Welt", 2 for the break, 2 for
        // "Zw".
        select(box, 6, 14);   // "fette Welt\r\nZw"
        const QString removed = box.SelRTF();
        QVERIFY(removed.startsWith("{\\rtf1"));
        box.setSelRTF(QString());
        QCOMPARE(box.Text(), QStringLiteral("Hallo eite Zeile"));
        select(box, 6, 0);
        box.setSelRTF(removed);
        QCOMPARE(box.Text(), QStringLiteral("Hallo fette Welt\r\nZweite Zeile"));
        // Equal text is not enough: the bold run and both paragraphs must match the state before
        // the removal.
        QCOMPARE(RtfProbe::runs(*box.document()), before);
    }

    void selRtfOfNothingIsEmptyRichText()
    {
        RichTextBox box;
        fill(box);
        select(box, 3, 0);
        const QString rtf = box.SelRTF();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        box.setSelRTF(rtf);
        QCOMPARE(box.Text(), QStringLiteral("Hallo fette Welt\r\nZweite Zeile"));
    }

    void unicodeInARichTextString()
    {
        // Rich text that went through a Unicode decoder: its characters
        // still arrive.
        RichTextBox box;
        box.setSelRTF(QString::fromUtf8("{\\rtf1 Привет \\'e4}"));
        QCOMPARE(box.Text(), QString::fromUtf8("Привет ä"));
    }

    void copyCarriesRichText()
    {
        Box box;
        fill(box);
        select(box, 6, 5);
        // The caller owns the returned object, so the unique_ptr frees it.
        std::unique_ptr<QMimeData> data(box.createMimeDataFromSelection());
        QVERIFY(data->data("text/rtf").startsWith("{\\rtf1"));
        QCOMPARE(data->data("application/rtf"), data->data("text/rtf"));
        QCOMPARE(data->text(), QStringLiteral("fette"));
    }

    void pasteTakesRichText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("text/rtf") << "text/rtf";
        QTest::newRow("application/rtf") << "application/rtf";
    }

    void pasteTakesRichText()
    {
        QFETCH(QString, format);
        Box box;
        QMimeData data;
        data.setData(format, "{\\rtf1 {\\b fett} normal}");
        // HTML is offered alongside with different text, so the result shows that the rich text
        // wins.
        data.setHtml("<i>html</i>");
        QVERIFY(box.canInsertFromMimeData(&data));
        box.insertFromMimeData(&data);
        QCOMPARE(box.Text(), QStringLiteral("fett normal"));
        QCOMPARE(RtfProbe::describeAt(*box.document(), "fett").value("bold"), true);
    }
};

QTEST_MAIN(TestRichTextRtf)
#include "tst_rich_text_rtf.moc"
