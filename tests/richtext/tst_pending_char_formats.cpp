#include "PendingCharFormats.h"
#include "RichTextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// Formats left for later on a document: set as if set at once, never on
// text other than their own, and never as an edit.
class TestPendingCharFormats : public QObject
{
    Q_OBJECT
private slots:
    void anEditBeforeThemMovesThemWithTheirText_data();
    void anEditBeforeThemMovesThemWithTheirText();
    void settingThemIsNoEdit();
    void aChangeNotToldOfLeavesTheRestUnformatted();
};

namespace {

// "Ein fettes und ein schräges Wort." with "fettes" and "schräges" left for later.
struct Fixture
{
    QTextDocument document;
    Fixture()
    {
        document.setPlainText(QStringLiteral("Ein fettes und ein schräges Wort."));
        // A document tells of its changes once it has a layout, as every
        // document shown has.
        document.documentLayout();
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        new PendingCharFormats(&document, {bold, italic}, {{4, 6, 0}, {19, 8, 1}});
    }
};

// The text with bold runs in *stars* and italic ones in _lines_.
QString marked(const QTextDocument &document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString mark = f.fontWeight() >= QFont::Bold ? QStringLiteral("*")
                               : f.fontItalic()                 ? QStringLiteral("_")
                                                                : QString();
            out += mark + it.fragment().text() + mark;
        }
    return out;
}

} // namespace

void TestPendingCharFormats::anEditBeforeThemMovesThemWithTheirText_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("result");
    QTest::newRow("nothing changed") << 0 << 0 << QString() << QStringLiteral("Ein *fettes* und ein _schräges_ Wort.");
    QTest::newRow("typed in front") << 0 << 0 << QStringLiteral("Oh, ")
                                    << QStringLiteral("Oh, Ein *fettes* und ein _schräges_ Wort.");
    QTest::newRow("removed between") << 10 << 4 << QString() << QStringLiteral("Ein *fettes* ein _schräges_ Wort.");
    QTest::newRow("typed into a run") << 6 << 0 << QStringLiteral("x")
                                      << QStringLiteral("Ein fexttes und ein _schräges_ Wort.");
    QTest::newRow("a run removed") << 3 << 7 << QString() << QStringLiteral("Ein und ein _schräges_ Wort.");
    QTest::newRow("all replaced") << 0 << 33 << QStringLiteral("Neu und ganz anders da.") << QStringLiteral("Neu und ganz anders da.");
}

void TestPendingCharFormats::anEditBeforeThemMovesThemWithTheirText()
{
    QFETCH(int, from);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QString, result);
    Fixture f;
    QTextCursor cursor(&f.document);
    cursor.setPosition(from);
    cursor.setPosition(from + removed, QTextCursor::KeepAnchor);
    if (removed || !inserted.isEmpty())
        cursor.insertText(inserted);
    // A new layout tells of the whole text anew; nothing moved.
    f.document.setDocumentLayout(nullptr);
    f.document.documentLayout();
    PendingCharFormats::complete(&f.document);
    QVERIFY(!PendingCharFormats::of(&f.document));
    QCOMPARE(marked(f.document), result);
}

void TestPendingCharFormats::settingThemIsNoEdit()
{
    RichTextBox box;
    box.setText(QStringLiteral("x"));
    Fixture f;
    box.setDocument(&f.document);
    QVERIFY(box.setSelStart(11));
    QVERIFY(box.setSelLength(3));
    QSignalSpy changes(&box, &RichTextBox::Change);
    QSignalSpy contents(&f.document, &QTextDocument::contentsChange);
    f.document.setUndoRedoEnabled(true);
    f.document.setModified(false);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTRY_VERIFY(!PendingCharFormats::of(&f.document));
    QCOMPARE(marked(f.document), QStringLiteral("Ein *fettes* und ein _schräges_ Wort."));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(contents.size(), 0);
    QVERIFY(!f.document.isUndoAvailable());
    QVERIFY(!f.document.isModified());
    QCOMPARE(box.SelStart(), 11);
    QCOMPARE(box.SelText(), QStringLiteral("und"));
    QCOMPARE(box.TextLength(), 33);
    box.setDocument(nullptr);
}

void TestPendingCharFormats::aChangeNotToldOfLeavesTheRestUnformatted()
{
    // Without a layout the document tells no change; the next one it
    // tells does not add up.
    QTextDocument document;
    document.setPlainText(QStringLiteral("Ein fettes Wort."));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    new PendingCharFormats(&document, {bold}, {{4, 6, 0}});
    QTextCursor(&document).insertText(QStringLiteral("Oh, "));
    document.documentLayout();
    PendingCharFormats::complete(&document);
    QCOMPARE(marked(document), QStringLiteral("Oh, Ein fettes Wort."));
}

QTEST_MAIN(TestPendingCharFormats)
#include "tst_pending_char_formats.moc"
