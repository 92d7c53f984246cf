/*
 * Types keys into a RichTextBox and checks what clsUndo records of them and how its Undo and Redo
 * change the text and the caret. A test builds a Fixture, sends key or input method events to the
 * box, then compares the box's text, selection or scroll position and the engine's count of steps.
 * Undo and Redo are mostly sent as Ctrl+Z and Ctrl+R, so they take the same way as typed text.
 * Offsets given to the box count a line break as the two characters \r\n, while the QTextDocument
 * beneath counts it as one.
 */
#include "FakeClipboard.h"
#include "RichTextBox.h"
#include "clsUndo.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QtTest>

// The undo engine on the program's own text box, with the keys as Qt
// delivers them.
class TestUndoRichTextBox : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of these members matters: the engine takes the clipboard's address when it is
        // built, and members are destroyed in reverse, so the engine goes before the box and the
        // clipboard.
        FakeClipboard clipboard;
        RichTextBox box;
        clsUndo engine{&clipboard};

        // The text goes in before the engine is attached and Reset runs last, so a test starts
        // with no recorded steps.
        explicit Fixture(const QString &text = QString())
        {
            box.setPlainText(text);
            box.resize(400, 300);
            engine.setRichBox(&box);
            engine.Reset();
        }
        // Sends a press and a release straight to the box, which needs neither focus nor a visible
        // window. Key code and text travel separately: Ctrl+X is Key_X with the text "\x18", and a
        // key that only moves has none.
        void key(Qt::Key key, const QString &text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            QTest::sendKeyEvent(QTest::Click, &box, key, text, modifiers);
        }
        void undo() { key(Qt::Key_Z, QString(), Qt::ControlModifier); }
        void redo() { key(Qt::Key_R, QString(), Qt::ControlModifier); }
        // Setting the length to 0 drops a selection left by an earlier step, so the next key
        // inserts and does not replace. In "ab\r\ncd" the second line starts at offset 4.
        void caret(int offset)
        {
            box.setSelStart(offset);
            box.setSelLength(0);
        }
    };

    // A cursor's charFormat is that of the character before it, hence offset + 1: for offset 4 the
    // cursor stands behind that character. positionFromOffset is needed because offsets and
    // document positions drift apart after a line break.
    static bool isBold(RichTextBox &box, int offset)
    {
        QTextCursor c(box.document());
        c.setPosition(box.positionFromOffset(offset + 1));
        return c.charFormat().fontWeight() == QFont::Bold;
    }

private slots:
    // The text a key really puts in is what Undo takes away and Redo puts
    // back, whatever its key code.
    void typedKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");

        QTest::newRow("small a") << int(Qt::Key_A) << "a" << int(Qt::NoModifier) << "a";
        QTest::newRow("Shift+A") << int(Qt::Key_A) << "A" << int(Qt::ShiftModifier) << "A";
        QTest::newRow("keypad digit") << int(Qt::Key_7) << "7" << int(Qt::KeypadModifier) << "7";
        QTest::newRow("shifted digit") << int(Qt::Key_Exclam) << "!" << int(Qt::ShiftModifier) << "!";
        QTest::newRow("punctuation") << int(Qt::Key_Period) << "." << int(Qt::NoModifier) << ".";
        // Key_Minus has the value 45, which is also the Windows virtual key code of Insert, so
        // judging by the bare number would take the minus for a key that types nothing.
        QTest::newRow("minus, not Insert") << int(Qt::Key_Minus) << "-" << int(Qt::NoModifier) << "-";
        QTest::newRow("German umlaut") << int(Qt::Key_Adiaeresis) << "ä" << int(Qt::NoModifier) << "ä";
        QTest::newRow("AltGr character") << int(Qt::Key_At) << "@" << int(Qt::GroupSwitchModifier) << "@";
        QTest::newRow("Cyrillic letter") << int(0x0436) << "ж" << int(Qt::NoModifier) << "ж";
        // One character in two UTF-16 units: typed.size() is 2, so Redo must leave the caret at 3,
        // and a single Undo must take both halves.
        QTest::newRow("character beyond the basic plane")
            << int(Qt::Key_unknown) << QString::fromUtf16(u"\U0001F642") << int(Qt::NoModifier)
            << QString::fromUtf16(u"\U0001F642");
        // The key carries \r, but the box's text shows a new line as \r\n: "xy" becomes "x\r\ny",
        // and Redo ends at 1 + 2 = 3.
        QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << int(Qt::NoModifier) << "\r\n";
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << "\r" << int(Qt::ShiftModifier) << "\r\n";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << int(Qt::KeypadModifier) << "\r\n";
        QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << int(Qt::NoModifier) << "\t";
        QTest::newRow("space") << int(Qt::Key_Space) << " " << int(Qt::NoModifier) << " ";
    }
    void typedKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);

        Fixture f(QStringLiteral("xy"));
        f.caret(1);
        f.key(Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        const QString after = QStringLiteral("x") + typed + QStringLiteral("y");
        QCOMPARE(f.box.Text(), after);
        QCOMPARE(f.engine.UndoCount(), 1);
        QCOMPARE(f.engine.undoStack().last()->SelRedoText, typed);
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("xy"));
        QCOMPARE(f.box.SelStart(), 1);
        f.redo();
        QCOMPARE(f.box.Text(), after);
        QCOMPARE(f.box.SelStart(), 1 + typed.size());
    }

    void keysThatPutNothingInRecordNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Left") << int(Qt::Key_Left) << "" << int(Qt::NoModifier);
        QTest::newRow("Shift+Right") << int(Qt::Key_Right) << "" << int(Qt::ShiftModifier);
        QTest::newRow("Up") << int(Qt::Key_Up) << "" << int(Qt::NoModifier);
        QTest::newRow("Home") << int(Qt::Key_Home) << "" << int(Qt::NoModifier);
        QTest::newRow("End") << int(Qt::Key_End) << "" << int(Qt::NoModifier);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << "" << int(Qt::NoModifier);
        QTest::newRow("F5") << int(Qt::Key_F5) << "" << int(Qt::NoModifier);
        // Escape here and Ctrl+E below bring a control character as their text, so an empty text
        // alone cannot tell which keys type nothing.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << int(Qt::NoModifier);
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << "" << int(Qt::ShiftModifier);
        QTest::newRow("Control alone") << int(Qt::Key_Control) << "" << int(Qt::ControlModifier);
        QTest::newRow("Insert") << int(Qt::Key_Insert) << "" << int(Qt::NoModifier);
        QTest::newRow("dead key") << int(Qt::Key_Dead_Acute) << "" << int(Qt::NoModifier);
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << "\x05" << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << "" << int(Qt::ControlModifier);
        QTest::newRow("paste key") << int(Qt::Key_Paste) << "" << int(Qt::NoModifier);
        QTest::newRow("cut key") << int(Qt::Key_Cut) << "" << int(Qt::NoModifier);
        QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << "" << int(Qt::AltModifier);
    }
    // The x gives the engine one genuine step. The key under test must not change the text, add a
    // second step or be merged into the first, which the Undo at the end would show.
    void keysThatPutNothingInRecordNothing()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        Fixture f(QStringLiteral("eins zwei"));
        // Both the engine's clipboard and the application's own hold foreign text, so a paste that
        // got through by either way would show in the box.
        f.clipboard.copyFromOtherProgram(QStringLiteral("fremd"));
        QApplication::clipboard()->setText(QStringLiteral("fremd"));
        f.caret(4);
        f.key(Qt::Key_X, QStringLiteral("x"));
        f.key(Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.box.Text(), QStringLiteral("einsx zwei"));
        QCOMPARE(f.engine.UndoCount(), 1);
        // Undo takes away the x, and nothing that was not typed.
        f.engine.Undo();
        QCOMPARE(f.box.Text(), QStringLiteral("eins zwei"));
    }

    // Moving by words and to the ends of the text with Ctrl, and selecting
    // so with Ctrl+Shift, reach the box and record nothing.
    void ctrlMovesTheCaret_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        // From the caret at 6, inside "zwei", the words start at 0, 5 and 10 and the text ends at
        // 14. Ctrl+Left stops at the start of the same word, and Ctrl+Shift+End selects 14 - 6 = 8
        // characters.
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << 0 << 0;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << 14 << 0;
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << 10 << 0;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << 5 << 0;
        QTest::newRow("Ctrl+Shift+Home") << int(Qt::Key_Home) << ctrlShift << 0 << 6;
        QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << ctrlShift << 6 << 8;
    }
    void ctrlMovesTheCaret()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        Fixture f(QStringLiteral("eins zwei drei"));
        f.caret(6);
        f.key(Qt::Key(key), QString(), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.box.SelStart(), selStart);
        QCOMPARE(f.box.SelLength(), selLength);
        QCOMPARE(f.box.Text(), QStringLiteral("eins zwei drei"));
        QCOMPARE(f.engine.UndoCount(), 0);
    }

    // The first key joins the lines and takes both characters of the break, moving the caret from
    // 4 to 2; the second takes the b and leaves it at 1. Each key is a step of its own, so the two
    // Undos go back through 2 and 4.
    void backspace()
    {
        Fixture f(QStringLiteral("ab\ncd"));
        f.caret(4); // after "ab\r\n"
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.box.Text(), QStringLiteral("abcd"));
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.box.Text(), QStringLiteral("acd"));
        QCOMPARE(f.engine.UndoCount(), 2);
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("abcd"));
        QCOMPARE(f.box.SelStart(), 2);
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("ab\r\ncd"));
        QCOMPARE(f.box.SelStart(), 4);
        f.redo();
        f.redo();
        QCOMPARE(f.box.Text(), QStringLiteral("acd"));
        QCOMPARE(f.box.SelStart(), 1);
    }

    // Delete at the end of a line takes the whole break as one step, hence the length of 2. Undo
    // must bring back a real paragraph, which the block count shows, and not just the characters.
    void deleteBeforeALineBreak()
    {
        Fixture f(QStringLiteral("ab\ncd"));
        f.caret(2);
        f.key(Qt::Key_Delete);
        QCOMPARE(f.box.Text(), QStringLiteral("abcd"));
        QCOMPARE(f.engine.undoStack().last()->SelUndoLength, 2);
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("ab\r\ncd"));
        QCOMPARE(f.box.document()->blockCount(), 2);
        f.redo();
        QCOMPARE(f.box.Text(), QStringLiteral("abcd"));
        QCOMPARE(f.box.SelStart(), 2);
    }

    // Undo has to restore formats besides the text. Typing over offsets 4 to 9 removes the bold
    // red word from the document, so the engine must have kept its look. The spaces at 3 and 10
    // are checked too, as the bold must not spread.
    void aFormattedWordTypedOverComesBackFormatted()
    {
        Fixture f(QStringLiteral("ein fettes Wort"));
        QTextCursor c(f.box.document());
        c.setPosition(4);
        c.setPosition(10, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(Qt::red);
        c.mergeCharFormat(bold);
        f.box.setSelStart(4);
        f.box.setSelLength(6);
        f.key(Qt::Key_B, QStringLiteral("b"));
        QCOMPARE(f.box.Text(), QStringLiteral("ein b Wort"));
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("ein fettes Wort"));
        for (int i = 4; i < 10; ++i)
            QVERIFY2(isBold(f.box, i), qPrintable(QString::number(i)));
        QVERIFY(!isBold(f.box, 3));
        QVERIFY(!isBold(f.box, 10));
        QTextCursor red(f.box.document());
        red.setPosition(6);
        QCOMPARE(red.charFormat().foreground().color(), QColor(Qt::red));
        f.redo();
        QCOMPARE(f.box.Text(), QStringLiteral("ein b Wort"));
    }

    void aComposedCharacterIsOneStep()
    {
        Fixture f(QStringLiteral("Caf"));
        f.caret(3);
        f.key(Qt::Key_Dead_Acute);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(&f.box, &composed);
        QCOMPARE(f.box.Text(), QStringLiteral("Café"));
        QCOMPARE(f.engine.UndoCount(), 1);
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("Caf"));
        f.redo();
        QCOMPARE(f.box.Text(), QStringLiteral("Café"));
    }

    void anInputMethodReplacingTextAroundTheCaret()
    {
        Fixture f(QStringLiteral("nihao!"));
        f.caret(5);
        QInputMethodEvent converted;
        // The replaced range is relative to the caret: start -5 and length 5 from offset 5 cover
        // "nihao" and spare the "!". Undo must put those letters back, not only remove the new
        // ones.
        converted.setCommitString(QString::fromUtf16(u"你好"), -5, 5);
        QApplication::sendEvent(&f.box, &converted);
        QCOMPARE(f.box.Text(), QString::fromUtf16(u"你好!"));
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("nihao!"));
    }

    void theBoxsOwnUndoIsOff()
    {
        Fixture f(QStringLiteral("ab"));
        QVERIFY(!f.box.document()->isUndoRedoEnabled());
        // With the engine detached only the box itself could answer Ctrl+Z. The c stays, so its
        // document keeps no history of its own.
        f.engine.setRichBox(nullptr);
        f.caret(2);
        f.key(Qt::Key_C, QStringLiteral("c"));
        f.key(Qt::Key_Z, QString(), Qt::ControlModifier);
        QCOMPARE(f.box.Text(), QStringLiteral("abc"));
        // A document put in later has it off as well.
        auto *other = new QTextDocument(&f.box);
        f.box.setDocument(other);
        QCOMPARE(f.box.TextLength(), 0);
        QVERIFY(!other->isUndoRedoEnabled());
    }

    void selectToTopAndBottomKeepTheView()
    {
        QStringList lines;
        // Padding the number to three digits makes the lines equally long: 24 characters and 2 for
        // the break, so line n, counted from 0, starts at n * 26.
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("Zeile %1 mit etwas Text").arg(i, 3, 10, QLatin1Char('0'));
        Fixture f(lines.join(u'\n'));
        f.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.box));
        // A count of 200 means that no line wraps at this width, so visible lines and paragraphs
        // have the same numbers below.
        QCOMPARE(f.box.lineCount(), 200);

        // The lines scroll one by one, exactly.
        for (int i = 0; i < 50; ++i)
            f.box.scroll(EditableText::Scroll::LineDown);
        QCOMPARE(f.box.firstVisibleLine(), 50);
        f.box.scroll(EditableText::Scroll::LineUp);
        QCOMPARE(f.box.firstVisibleLine(), 49);

        const int lineLength = int(lines.first().size()) + 2;
        f.caret(52 * lineLength + 4);
        QCOMPARE(f.box.firstVisibleLine(), 49);
        f.key(Qt::Key_T, QString(), Qt::ControlModifier);
        QCOMPARE(f.box.SelStart(), 0);
        QCOMPARE(f.box.SelLength(), 52 * lineLength + 4);
        QCOMPARE(f.box.firstVisibleLine(), 49);

        f.caret(52 * lineLength + 4);
        f.key(Qt::Key_B, QString(), Qt::ControlModifier);
        QCOMPARE(f.box.SelStart(), 52 * lineLength + 4);
        QCOMPARE(f.box.SelLength(), f.box.TextLength() - f.box.SelStart());
        QCOMPARE(f.box.firstVisibleLine(), 49);
        QCOMPARE(f.engine.UndoCount(), 0);
    }

    void wrappedLinesCount()
    {
        // 2000 groups of "www " make one paragraph that has to wrap, and "Ende" is the second, so
        // a count above 2 shows that wrapped lines are counted, not paragraphs.
        Fixture f(QString(8000, u'w').replace(QStringLiteral("wwww"), QStringLiteral("www ")) + QStringLiteral("\nEnde"));
        f.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.box));
        QVERIFY(f.box.lineCount() > 2);
        f.box.scroll(EditableText::Scroll::LineDown);
        QCOMPARE(f.box.firstVisibleLine(), 1);
        // The view comes back to a line inside a wrapped paragraph, the
        // caret far below it.
        f.caret(f.box.TextLength() - 2);
        f.box.verticalScrollBar()->setValue(0);
        for (int i = 0; i < 3; ++i)
            f.box.scroll(EditableText::Scroll::LineDown);
        QCOMPARE(f.box.firstVisibleLine(), 3);
        f.key(Qt::Key_T, QString(), Qt::ControlModifier);
        QCOMPARE(f.box.SelLength(), f.box.TextLength() - 2);
        QCOMPARE(f.box.firstVisibleLine(), 3);
    }

    void cutAndPasteInTheBox()
    {
        Fixture f(QStringLiteral("Hallo Welt"));
        f.box.setSelStart(0);
        f.box.setSelLength(6);
        f.key(Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier);
        QCOMPARE(f.box.Text(), QStringLiteral("Welt"));
        QCOMPARE(f.clipboard.text(), QStringLiteral("Hallo "));
        f.caret(4);
        f.key(Qt::Key_Insert, QString(), Qt::ShiftModifier);
        QCOMPARE(f.box.Text(), QStringLiteral("WeltHallo "));
        f.undo();
        f.undo();
        QCOMPARE(f.box.Text(), QStringLiteral("Hallo Welt"));
    }
};

QTEST_MAIN(TestUndoRichTextBox)
#include "tst_undo_rich_text_box.moc"
