#include "RichTextBox.h"
#include "RtfProbe.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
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

void select(RichTextBox &box, int start, int length)
{
    QVERIFY(box.setSelStart(start));
    QVERIFY(box.setSelLength(length));
}

// "Hallo fette Welt" / "Zweite Zeile", "fette" bold, the first paragraph centred.
void fill(RichTextBox &box)
{
    box.setSelRTF("{\\rtf1\\pard\\qc Hallo {\\b fette} Welt\\par\\pard Zweite Zeile}");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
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
        select(box, 6, 0);
        box.setSelRTF("{\\rtf1\\pard\\qr {\\i neu }}");
        QCOMPARE(box.Text(), QStringLiteral("Hallo neu fette Welt\r\nZweite Zeile"));
        QCOMPARE(RtfProbe::describeAt(*box.document(), "neu").value("italic"), true);
        QCOMPARE(RtfProbe::describeAt(*box.document(), "neu").value("align"), int(Qt::AlignHCenter));
        QCOMPARE(box.SelStart(), 10);   // the caret after the insertion
        QCOMPARE(box.SelLength(), 0);
    }

    void setSelRtfWithOtherText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty removes") << QString() << "Hallo  Welt\r\nZweite Zeile";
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
        select(box, 6, 14);   // "fette Welt\r\nZw"
        const QString removed = box.SelRTF();
        QVERIFY(removed.startsWith("{\\rtf1"));
        box.setSelRTF(QString());
        QCOMPARE(box.Text(), QStringLiteral("Hallo eite Zeile"));
        select(box, 6, 0);
        box.setSelRTF(removed);
        QCOMPARE(box.Text(), QStringLiteral("Hallo fette Welt\r\nZweite Zeile"));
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

    void loadAndSaveRichText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.rtf");
        RichTextBox box;
        fill(box);
        QVERIFY(box.SaveFile(path, RichTextBox::rtfRTF));
        QVERIFY(readFile(path).startsWith("{\\rtf1"));

        RichTextBox other;
        other.setText("alt");
        QVERIFY(other.LoadFile(path, RichTextBox::rtfRTF));
        QCOMPARE(other.Text(), box.Text());
        QCOMPARE(RtfProbe::runs(*other.document()), RtfProbe::runs(*box.document()));
        QCOMPARE(other.SelStart(), 0);
        QVERIFY(!other.document()->isUndoAvailable());
    }

    void loadFailures()
    {
        QTemporaryDir dir;
        RichTextBox box;
        box.setText("bleibt");
        QVERIFY(!box.LoadFile(dir.filePath("fehlt.rtf"), RichTextBox::rtfRTF));
        QVERIFY(!box.LoadFile(dir.filePath("fehlt.txt"), RichTextBox::rtfText));
        writeFile(dir.filePath("x.txt"), "x");
        QVERIFY(!box.LoadFile(dir.filePath("x.txt"), 7));
        QCOMPARE(box.Text(), QStringLiteral("bleibt"));
        QString error;
        QVERIFY(!box.LoadFile(dir.filePath("fehlt.rtf"), RichTextBox::rtfRTF, &error));
        QVERIFY2(error.contains("fehlt.rtf"), qPrintable(error));
        error.clear();
        QVERIFY(!box.SaveFile(dir.filePath("kein/Ordner.rtf"), RichTextBox::rtfRTF, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!box.SaveFile(dir.filePath("x.txt"), 7));
        QCOMPARE(readFile(dir.filePath("x.txt")), QByteArray("x"));
    }

    void loadFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("rich text as text shows its source") << QByteArray("{\\rtf1 a}") << 1 << "{\\rtf1 a}";
        QTest::newRow("text that is not rich text") << QByteArray("kein RTF") << 0 << "kein RTF";
        QTest::newRow("UTF-8") << QByteArray("\xc3\xa4\n\xe2\x82\xac") << 1 << QString::fromUtf8("ä\r\n€");
        QTest::newRow("Windows-1252") << QByteArray("\xe4\r\n\x80") << 1 << QString::fromUtf8("ä\r\n€");
        QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbfx") << 1 << "x";
        QTest::newRow("UTF-16") << QByteArray("\xff\xfex\0", 4) << 1 << "x";
    }

    void loadFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QFETCH(QString, text);
        QTemporaryDir dir;
        writeFile(dir.filePath("f"), bytes);
        RichTextBox box;
        QVERIFY(box.LoadFile(dir.filePath("f"), type));
        QCOMPARE(box.Text(), text);
    }

    void plainTextKeepsItsForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("Windows-1252 and CR LF") << QByteArray("\xe4\r\nb") << "x" << QByteArray("x\xe4\r\nb");
        QTest::newRow("UTF-8 and LF") << QByteArray("\xc3\xa4\nb") << "x" << QByteArray("x\xc3\xa4\nb");
        QTest::newRow("mark kept") << QByteArray("\xef\xbb\xbf" "a") << "x" << QByteArray("\xef\xbb\xbfxa");
        // A second mark is the text's first character.
        QTest::newRow("UTF-16, two marks") << QByteArray("\xff\xfe\xff\xfe" "a\0", 6) << ""
                                           << QByteArray("\xff\xfe\xff\xfe" "a\0", 6);
        QTest::newRow("Windows-1252 too small for the text")
            << QByteArray("\xe4") << QString::fromUtf8("П") << QByteArray("\xd0\x9f\xc3\xa4");
    }

    void plainTextKeepsItsForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, added);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        writeFile(dir.filePath("in.txt"), bytes);
        RichTextBox box;
        QVERIFY(box.LoadFile(dir.filePath("in.txt"), RichTextBox::rtfText));
        select(box, 0, 0);
        box.setSelText(added);
        QVERIFY(box.SaveFile(dir.filePath("out.txt"), RichTextBox::rtfText));
        QCOMPARE(readFile(dir.filePath("out.txt")), saved);
    }

    void savedTextHasNoFormatting()
    {
        QTemporaryDir dir;
        RichTextBox box;
        fill(box);
        QVERIFY(box.SaveFile(dir.filePath("t.txt"), RichTextBox::rtfText));
        QCOMPARE(readFile(dir.filePath("t.txt")), QByteArray("Hallo fette Welt\nZweite Zeile"));
    }

    void copyCarriesRichText()
    {
        Box box;
        fill(box);
        select(box, 6, 5);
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
        data.setHtml("<i>html</i>");
        QVERIFY(box.canInsertFromMimeData(&data));
        box.insertFromMimeData(&data);
        QCOMPARE(box.Text(), QStringLiteral("fett normal"));
        QCOMPARE(RtfProbe::describeAt(*box.document(), "fett").value("bold"), true);
    }
};

QTEST_MAIN(TestRichTextRtf)
#include "tst_rich_text_rtf.moc"
