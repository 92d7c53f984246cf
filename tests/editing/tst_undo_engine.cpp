/*
 * Drives the undo engine key by key on a fake text box with a fake clipboard, and compares text,
 * caret, clipboard and the engine's two stacks with fixed expectations. A test binds a box with
 * setRichBox() and then calls Reset(), because the engine stores no step before the first Reset().
 * Short key tokens are turned into code, shift bits and typed text, and go into the box, which
 * hands them to the engine bound to it. Offsets count a line break as the two characters "\r\n"
 * throughout. The later tests bind several boxes in turn, destroy bound ones, or bind none at all.
 */
#include "FakeClipboard.h"
#include "FakeTextBox.h"
#include "clsUndo.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A key press as the box receives it. The codes are Windows virtual key codes and shift is a sum
// of bits: 1 for Shift, 2 for Ctrl, 4 for Alt, so Ctrl+Shift is 3. The text is kept apart from the
// code because a layout may type something else than the code suggests.
struct Key
{
    int code;
    int shift;
    QString text;
};

// One key of a sequence: "a" or "7" types that character; "Shift+a" the
// capital; "^Z" is Ctrl+Z, "^+Ins" Ctrl+Shift+Insert, "Alt+x" Alt+X;
// "Shift+1=!" gives a key's code and shift with the text it really types;
// named keys are Enter, Tab, Del, Back, Left, Right, Home, End, PgUp, F5,
// Esc, Shift (alone), Ins, +Ins (Shift+Insert), Space and KP0 to KP9.
Key parseKey(const QString &token)
{
    QString name = token;
    QString text;
    // Tells an empty text that was given from no text at all. "Dead=" sets it with an empty text,
    // so the key arrives with the code of D and types nothing.
    bool textGiven = false;
    // The search starts at index 1, so a token that is just "=" still means that key. "Shift+1=!"
    // splits into the name "Shift+1" and the text "!".
    if (const qsizetype eq = token.indexOf(u'=', 1); eq > 0) {
        name = token.left(eq);
        text = token.mid(eq + 1);
        textGiven = true;
    }
    // A text given after "=" wins over the one derived from the key, for named keys and plain
    // characters alike.
    auto key = [&](int code, int shift, const QString &typed) {
        return Key{code, shift, textGiven ? text : typed};
    };
    // Looked up before the prefixes are taken apart, because "+Ins" and "^+Ins" would otherwise be
    // read as single characters with a prefix. Keys that put nothing in have an empty text.
    static const QHash<QString, Key> named = {
        {QStringLiteral("Enter"), {13, 0, QStringLiteral("\r\n")}},
        {QStringLiteral("Tab"), {9, 0, QStringLiteral("\t")}},
        {QStringLiteral("Del"), {46, 0, QString()}},
        {QStringLiteral("Back"), {8, 0, QString()}},
        {QStringLiteral("Left"), {37, 0, QString()}},
        {QStringLiteral("Right"), {39, 0, QString()}},
        {QStringLiteral("Home"), {36, 0, QString()}},
        {QStringLiteral("End"), {35, 0, QString()}},
        {QStringLiteral("PgUp"), {33, 0, QString()}},
        {QStringLiteral("F5"), {116, 0, QString()}},
        {QStringLiteral("Esc"), {27, 0, QString()}},
        {QStringLiteral("Shift"), {16, 1, QString()}},
        {QStringLiteral("Ins"), {45, 0, QString()}},
        {QStringLiteral("+Ins"), {45, 1, QString()}},
        {QStringLiteral("^+Ins"), {45, 3, QString()}},
        {QStringLiteral("Space"), {32, 0, QStringLiteral(" ")}},
    };
    if (named.contains(name))
        return key(named[name].code, named[name].shift, named[name].text);
    // The keypad digits have codes of their own, from 96 up: KP7 becomes code 103 with the text
    // "7".
    if (name.startsWith(QStringLiteral("KP")) && name.size() == 3)
        return key(96 + name.at(2).digitValue(), 0, name.mid(2));
    int shift = 0;
    QString rest = name;
    // The length check leaves a lone "^" to be read as a plain character. The prefix is cut off so
    // that rest starts with the character of the key itself.
    if (rest.startsWith(u'^') && rest.size() == 2) {
        shift = 2;
        rest = rest.mid(1);
    } else if (rest.startsWith(QStringLiteral("Shift+"))) {
        shift = 1;
        rest = rest.mid(6);
    } else if (rest.startsWith(QStringLiteral("Alt+"))) {
        shift = 4;
        rest = rest.mid(4);
    }
    // Needs at least one character left, so a sequence must have exactly one space between its
    // tokens: split() keeps empty parts.
    const QChar c = rest.at(0);
    // Stays empty for Ctrl and Alt, as those combinations type nothing.
    QString typed;
    if (shift == 0)
        typed = QString(c.toLower());
    else if (shift == 1)
        typed = QString(c.toUpper());
    // The code is that of the capital whatever the shift: "a" and "Shift+a" both give 65, and
    // differ in shift and text.
    return key(c.toUpper().unicode(), shift, typed);
}

// "text|start|length", the text with "\r\n" kept as it is.
QString state(const FakeTextBox &box)
{
    return QStringLiteral("%1|%2|%3").arg(box.Text()).arg(box.SelStart()).arg(box.SelLength());
}

} // namespace

// QtTest runs the private slots one by one; a slot with a partner ending in _data runs once per
// row of that partner. Tests share nothing, since each builds its own boxes, clipboard and engine.
class TestUndoEngine : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of these three matters: members are destroyed from the last to the first, so
        // the engine goes while the box and the clipboard it points to still exist.
        FakeClipboard clipboard;
        FakeTextBox box;
        clsUndo engine{&clipboard};

        explicit Fixture(const QString &text = QString())
            : box(text)
        {
            // Bind first, then Reset(), which starts the recording. The starting text is in the
            // box by then, so it is not a step that Undo could take away.
            engine.setRichBox(&box);
            engine.Reset();
        }
        // Returns whether the box acted on the key itself; false means that the engine cancelled
        // it.
        bool press(const QString &token)
        {
            const Key k = parseKey(token);
            return box.press(k.code, k.shift, k.text);
        }
    };

private slots:
    // A sequence of keys; the state is noted after every Ctrl+Z and Ctrl+R
    // and once at the end.
    void keySequences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("keys");
        // Holds one entry per Ctrl+Z or Ctrl+R in the keys and one more for the end. When a
        // sequence ends with one of them, its last two entries are therefore equal.
        QTest::addColumn<QStringList>("states");

        QTest::newRow("a typed, undone, redone")
            << "" << 0 << 0 << "a ^Z ^R" << QStringList{"|0|0", "a|1|0", "a|1|0"};
        QTest::newRow("each key one step")
            << "" << 0 << 0 << "w o r t ^Z ^Z" << QStringList{"wor|3|0", "wo|2|0", "wo|2|0"};
        // The caret goes from 1 to 3, since the line break counts as two characters, and Undo has
        // to take both away.
        QTest::newRow("Enter is a line break of two")
            << "ab" << 1 << 0 << "Enter ^Z ^R" << QStringList{"ab|1|0", "a\r\nb|3|0", "a\r\nb|3|0"};
        QTest::newRow("keypad digit")
            << "" << 0 << 0 << "KP7 ^Z ^R" << QStringList{"|0|0", "7|1|0", "7|1|0"};
        QTest::newRow("Shift+A capital, A small")
            << "" << 0 << 0 << "Shift+a a ^Z ^R" << QStringList{"A|1|0", "Aa|2|0", "Aa|2|0"};
        QTest::newRow("shifted digit records what it types")
            << "x" << 1 << 0 << "Shift+1=! ^Z ^R" << QStringList{"x|1|0", "x!|2|0", "x!|2|0"};
        QTest::newRow("another layout's character")
            << "" << 0 << 0 << "Q=@ ^Z ^R" << QStringList{"|0|0", "@|1|0", "@|1|0"};
        // After a, b and Undo, the b waits to be redone. Typing c drops it, so the Redo that
        // follows changes nothing.
        QTest::newRow("a new step empties the redo stack")
            << "" << 0 << 0 << "a b ^Z c ^R" << QStringList{"a|1|0", "ac|2|0", "ac|2|0"};
        // The third Redo finds an empty stack and leaves "ab" as it is.
        QTest::newRow("redo keeps the rest to redo")
            << "" << 0 << 0 << "a b ^Z ^Z ^R ^R ^R"
            << QStringList{"a|1|0", "|0|0", "a|1|0", "ab|2|0", "ab|2|0", "ab|2|0"};
        // Undo puts the caret behind the text it brings back, here at 3, and does not select it
        // again.
        QTest::newRow("typing over a selection")
            << "alt" << 0 << 3 << "n ^Z ^R" << QStringList{"alt|3|0", "n|1|0", "n|1|0"};
        // The caret stands at 2 before the removal and at 4 after Undo, behind the two characters
        // that came back.
        QTest::newRow("Delete before a line break takes both")
            << "ab\r\ncd" << 2 << 0 << "Del ^Z ^R" << QStringList{"ab\r\ncd|4|0", "abcd|2|0", "abcd|2|0"};
        QTest::newRow("Delete one character")
            << "abc" << 1 << 0 << "Del ^Z ^R" << QStringList{"abc|2|0", "ac|1|0", "ac|1|0"};
        QTest::newRow("Delete a selection")
            << "abcd" << 1 << 2 << "Del ^Z ^R" << QStringList{"abcd|3|0", "ad|1|0", "ad|1|0"};
        // The x typed first makes a wrongly stored step visible: if Del had stored one, Ctrl+Z
        // would take that back and leave "abx".
        QTest::newRow("Delete at the end removes nothing, records nothing")
            << "ab" << 2 << 0 << "x Del ^Z" << QStringList{"ab|2|0", "ab|2|0"};
        // The character beyond the basic plane is two UTF-16 units. Removing one of them would
        // leave half a character, so Undo has to bring back two and the caret ends at 1 + 2 = 3.
        QTest::newRow("Delete takes both halves of a pair")
            << QString::fromUtf16(u"a\U0001F642b") << 1 << 0 << "Del ^Z"
            << QStringList{QString::fromUtf16(u"a\U0001F642b|3|0"), QString::fromUtf16(u"a\U0001F642b|3|0")};
        QTest::newRow("Backspace removes the character before")
            << "abc" << 3 << 0 << "Back ^Z ^R" << QStringList{"abc|3|0", "ab|2|0", "ab|2|0"};
        QTest::newRow("Backspace after a line break takes both")
            << "ab\r\n" << 4 << 0 << "Back ^Z ^R" << QStringList{"ab\r\n|4|0", "ab|2|0", "ab|2|0"};
        QTest::newRow("Backspace removes a selection")
            << "abcd" << 1 << 2 << "Back ^Z" << QStringList{"abcd|3|0", "abcd|3|0"};
        QTest::newRow("Backspace at the start records nothing")
            << "ab" << 0 << 0 << "Back ^Z" << QStringList{"ab|0|0", "ab|0|0"};
        // The single Ctrl+Z must take away the b. It would leave "ab" if a key between had stored
        // a step of its own.
        QTest::newRow("arrows, Home, End, page and F keys record nothing")
            << "" << 0 << 0 << "a b Left Home End PgUp F5 Esc Shift Ins Right ^Z"
            << QStringList{"a|1|0", "a|1|0"};
        QTest::newRow("a dead key's first stroke records nothing")
            << "" << 0 << 0 << "e Dead= ^Z" << QStringList{"|0|0", "|0|0"};
        QTest::newRow("Ctrl with a key not in the table does nothing")
            << "ab" << 1 << 0 << "^E ^Z" << QStringList{"ab|1|0", "ab|1|0"};
        QTest::newRow("Tab, undone and redone")
            << "ab" << 1 << 0 << "Tab ^Z ^R" << QStringList{"ab|1|0", "a\tb|2|0", "a\tb|2|0"};
        // Undoing a Tab puts the caret at 1, where the selection began, and not behind the
        // restored text as with other keys. The step of a Tab carries its own caret positions for
        // this.
        QTest::newRow("Tab over a selection")
            << "abcd" << 1 << 2 << "Tab ^Z ^R" << QStringList{"abcd|1|0", "a\td|2|0", "a\td|2|0"};
        // The states put the paste at 0, where the cut left the caret: the End key does not move
        // it in this box. The first Ctrl+Z takes back the paste, the second the cut, and the two
        // Ctrl+R run them again in order.
        QTest::newRow("cut and paste")
            << "Hallo Welt" << 0 << 6 << "^X End ^V ^Z ^Z ^R ^R"
            << QStringList{"Welt|0|0", "Hallo Welt|6|0", "Welt|0|0", "Hallo Welt|6|0", "Hallo Welt|6|0"};
        // The two pastes turn "b" into "ab" and then "aab". The states that follow show them as
        // two separate steps, undone one at a time.
        QTest::newRow("Ctrl+Shift+Insert and Shift+Insert paste")
            << "ab" << 0 << 1 << "^C ^X ^+Ins +Ins ^Z ^Z"
            << QStringList{"ab|1|0", "b|0|0", "b|0|0"};
        QTest::newRow("Ctrl+A selects all")
            << "abc" << 1 << 0 << "^A Del ^Z" << QStringList{"abc|3|0", "abc|3|0"};
        QTest::newRow("undo and redo with empty stacks")
            << "ab" << 1 << 0 << "^Z ^R" << QStringList{"ab|1|0", "ab|1|0", "ab|1|0"};
    }
    void keySequences()
    {
        // QFETCH finds a column by the name of its variable, so these names and types must match
        // those given to addColumn().
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, keys);
        QFETCH(QStringList, states);

        Fixture f(text);
        // Selecting comes after the fixture has bound and reset the engine, and is no step by
        // itself.
        f.box.select(start, length);
        QStringList seen;
        for (const QString &token : keys.split(u' ')) {
            f.press(token);
            // Goes by the token and not by what happened, so an Undo with nothing to undo adds an
            // entry too.
            if (token == QStringLiteral("^Z") || token == QStringLiteral("^R"))
                seen << state(f.box);
        }
        seen << state(f.box);
        QCOMPARE(seen, states);
    }

    // Which keys the box still acts on: the engine cancels every key it
    // handles itself, and Ctrl keys outside its table; Alt keys pass.
    void keysLeftToTheBox_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("acted");
        QTest::newRow("letter") << "a" << true;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("Tab") << "Tab" << true;
        QTest::newRow("arrow") << "Left" << true;
        QTest::newRow("Ctrl+Z") << "^Z" << false;
        QTest::newRow("Ctrl+E") << "^E" << false;
        QTest::newRow("Delete") << "Del" << false;
        QTest::newRow("Backspace") << "Back" << false;
        QTest::newRow("Ctrl+C") << "^C" << false;
        QTest::newRow("Alt+X") << "Alt+x" << true;
    }
    void keysLeftToTheBox()
    {
        QFETCH(QString, key);
        QFETCH(bool, acted);
        Fixture f(QStringLiteral("abc"));
        // Selects the b, so that Delete, Backspace and Ctrl+C have something to work on.
        f.box.select(1, 1);
        QCOMPARE(f.press(key), acted);
    }

    void undoAndRedoWithEmptyStacksRaiseNothing()
    {
        Fixture f(QStringLiteral("ab"));
        // Created after the fixture, whose Reset() raises the signal too, so the count starts at
        // 0.
        QSignalSpy changed(&f.engine, &clsUndo::StateChanged);
        f.engine.Undo();
        f.engine.Redo();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.box.Text(), QStringLiteral("ab"));
    }

    void aFormattedWordTypedOverComesBackFormatted()
    {
        Fixture f(QStringLiteral("ein fettes Wort"));
        // Marks hold one character per character of the text, a space standing for unformatted.
        // The word takes the offsets 4 to 9.
        f.box.setMarks(4, 6, u'b');
        f.box.select(4, 6);
        f.press(QStringLiteral("b"));
        QCOMPARE(f.box.Text(), QStringLiteral("ein b Wort"));
        // The b typed over the formatted word is plain, so all ten marks are blank. Undo then has
        // to fetch the format from the step, as nothing in the box has it any more.
        QCOMPARE(f.box.marks(), QStringLiteral("          "));
        f.press(QStringLiteral("^Z"));
        QCOMPARE(f.box.Text(), QStringLiteral("ein fettes Wort"));
        QCOMPARE(f.box.marks(), QStringLiteral("    bbbbbb     "));
        f.press(QStringLiteral("^R"));
        QCOMPARE(f.box.Text(), QStringLiteral("ein b Wort"));
    }

    void removalsComeBackFormatted()
    {
        Fixture f(QStringLiteral("ab\r\ncd"));
        // Marks the b and both characters of the line break. Delete at 2 then takes the break and
        // Backspace at 1 the plain a, so the two steps hold formatted and unformatted text.
        f.box.setMarks(1, 3, u'b');
        f.box.select(2, 0);
        f.press(QStringLiteral("Del"));
        f.box.select(1, 0);
        f.press(QStringLiteral("Back"));
        QCOMPARE(f.box.Text(), QStringLiteral("bcd"));
        f.press(QStringLiteral("^Z"));
        f.press(QStringLiteral("^Z"));
        QCOMPARE(f.box.Text(), QStringLiteral("ab\r\ncd"));
        // The line break comes back with its marks as well, not just the letter beside it.
        QCOMPARE(f.box.marks(), QStringLiteral(" bbb  "));
    }

    void stepRecords()
    {
        Fixture f(QStringLiteral("ab"));
        f.box.select(1, 0);
        f.press(QStringLiteral("Enter"));
        f.press(QStringLiteral("KP3"));
        f.box.select(0, 1);
        f.press(QStringLiteral("Del"));
        // The text went from "ab" to "a\r\nb", then "a\r\n3b", then "\r\n3b". Index 0 of the stack
        // is the oldest step and last() the one that Undo takes next.
        QCOMPARE(f.engine.UndoCount(), 3);
        const clsUndoElement &enter = *f.engine.undoStack().at(0);
        QCOMPARE(enter.SelStart, 1);
        // Two characters went in with nothing selected, so Undo has two to take away.
        QCOMPARE(enter.SelUndoLength, 2);
        QCOMPARE(enter.SelRedoLength, 0);
        QCOMPARE(enter.SelRedoText, QStringLiteral("\r\n"));
        QCOMPARE(enter.Action, qint16(0));
        // -1 marks a step that is no Tab and has no caret positions of its own.
        QCOMPARE(enter.UndoTabPosition, -1);
        QCOMPARE(enter.RedoTabPosition, -1);
        QCOMPARE(f.engine.undoStack().at(1)->SelRedoText, QStringLiteral("3"));
        const clsUndoElement &removal = *f.engine.undoStack().at(2);
        QCOMPARE(removal.Action, qint16(-1));
        // What a key removes is kept as rich text, so that its format can come back; what was
        // typed is kept as plain text.
        QCOMPARE(removal.SelUndoText, QStringLiteral("{\\rtf1 a}"));
        QCOMPARE(removal.SelRedoText, QString());
        // A record moves between the stacks as the same object.
        const clsUndo::Element top = f.engine.undoStack().last();
        f.engine.Undo();
        QCOMPARE(f.engine.redoStack().last(), top);
    }

    void tabRecordKeepsItsCaretPositions()
    {
        Fixture f(QStringLiteral("abc"));
        f.box.select(1, 0);
        // A Tab is recorded in two halves: key-down leaves it pending and key-up stores the step.
        // The test calls the handler directly and plays the part of the box in between by putting
        // the character in, so that the pending state can be seen.
        TextKey down{9, 0, QStringLiteral("\t")};
        f.box.keyHandler()->KeyDown(f.box, down);
        QVERIFY(f.engine.TabPending());
        f.box.setSelText(QStringLiteral("\t"));
        TextKey up = down;
        f.box.keyHandler()->KeyUp(f.box, up);
        QVERIFY(!f.engine.TabPending());
        const clsUndoElement &tab = *f.engine.undoStack().last();
        // The caret stood at 1 before the Tab and at 2 after it. Undo and Redo put it back to
        // these places.
        QCOMPARE(tab.UndoTabPosition, 1);
        QCOMPARE(tab.RedoTabPosition, 2);
        QCOMPARE(tab.SelRedoText, QStringLiteral("\t"));
        QCOMPARE(f.box.SelStart(), 2);
        QCOMPARE(f.box.SelLength(), 0);
    }

    void aTabThatChangesNoTextIsNoStep()
    {
        Fixture f(QStringLiteral("abc"));
        // Nothing is put in between key-down and key-up, so at key-up the text is unchanged and no
        // step is stored.
        TextKey down{9, 0, QStringLiteral("\t")};
        f.box.keyHandler()->KeyDown(f.box, down);
        TextKey up = down;
        f.box.keyHandler()->KeyUp(f.box, up);
        QCOMPARE(f.engine.UndoCount(), 0);
    }

    void stateChangedAfterEveryChangeOfTheStacks()
    {
        Fixture f(QStringLiteral("abc"));
        // Fills the clipboard so that Ctrl+V has something to paste; with an empty one it would
        // store no step and raise nothing.
        f.clipboard.copyFromOtherProgram(QStringLiteral("x"));
        QSignalSpy changed(&f.engine, &clsUndo::StateChanged);
        const QStringList keys{"a", "Del", "Back", "Home", "^V", "^Z", "^R", "Left"};
        for (const QString &key : keys)
            f.press(key);
        // The letter, Del, Back, Ctrl+V, Ctrl+Z and Ctrl+R raise one signal each; Home and Left
        // leave the stacks alone and raise none.
        QCOMPARE(changed.count(), 6);
        f.press(QStringLiteral("Tab"));
        QCOMPARE(changed.count(), 7); // at its key-up
        f.engine.UpdateStateChange();
        f.engine.Reset();
        // UpdateStateChange() and Reset() raise one each, Reset() even though it stores no step: 7
        // + 2 = 9.
        QCOMPARE(changed.count(), 9);
        // The second argument decides whether the signal is raised: with false the count stays at
        // 9.
        f.engine.InsertText(QStringLiteral("x"), false);
        QCOMPARE(changed.count(), 9);
        f.engine.InsertText(QStringLiteral("x"), true);
        QCOMPARE(changed.count(), 10);
    }

    void insertText()
    {
        Fixture f(QStringLiteral("ein alt Wort"));
        f.press(QStringLiteral("x")); // something to redo after the first Undo
        f.engine.Undo();
        QCOMPARE(f.engine.RedoCount(), 1);
        f.box.select(4, 3);
        QSignalSpy changed(&f.engine, &clsUndo::StateChanged);
        f.engine.InsertText(QStringLiteral("neues"), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.box.Text(), QStringLiteral("ein neues Wort"));
        // The caret goes behind the inserted text: 4 + 5 = 9.
        QCOMPARE(f.box.SelStart(), 9);
        QCOMPARE(f.engine.UndoCount(), 1);
        QCOMPARE(f.engine.RedoCount(), 0); // the new step emptied it
        const clsUndoElement &step = *f.engine.undoStack().last();
        // InsertText() keeps the replaced text as plain text, unlike the keys, which keep it as
        // rich text.
        QCOMPARE(step.SelUndoText, QStringLiteral("alt")); // plain text
        f.engine.Undo();
        QCOMPARE(f.box.Text(), QStringLiteral("ein alt Wort"));
        f.engine.Redo();
        QCOMPARE(f.box.Text(), QStringLiteral("ein neues Wort"));
        QCOMPARE(f.box.SelStart(), 9);
        QCOMPARE(f.box.SelLength(), 0);
    }

    void insertTextCountsLineBreaksAsTheBoxDoes()
    {
        Fixture f(QStringLiteral("ab"));
        f.box.select(1, 0);
        // Three characters are handed in but the box holds four, "x\r\ny". The step has to count
        // four, or Undo would leave the y behind.
        f.engine.InsertText(QStringLiteral("x\ny"), true);
        QCOMPARE(f.box.Text(), QStringLiteral("ax\r\nyb"));
        f.engine.Undo();
        QCOMPARE(f.box.Text(), QStringLiteral("ab"));
    }

    void reset()
    {
        Fixture f;
        f.press(QStringLiteral("a"));
        f.press(QStringLiteral("b"));
        f.press(QStringLiteral("^Z"));
        // One step lies on each stack here, so that Reset() has both to empty.
        QVERIFY(f.engine.canUndo());
        QVERIFY(f.engine.canRedo());
        QSignalSpy changed(&f.engine, &clsUndo::StateChanged);
        f.engine.Reset();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.engine.UndoCount(), 0);
        QCOMPARE(f.engine.RedoCount(), 0);
        QVERIFY(!f.engine.canUndo());
        QVERIFY(!f.engine.canRedo());
        f.press(QStringLiteral("^Z"));
        // Ctrl+Z finds nothing after Reset() and leaves the a. The c that follows shows that
        // recording goes on.
        QCOMPARE(f.box.Text(), QStringLiteral("a"));
        f.press(QStringLiteral("c"));
        QVERIFY(f.engine.canUndo());
    }

    void nothingIsStoredBeforeTheFirstReset()
    {
        FakeClipboard clipboard;
        FakeTextBox box;
        clsUndo engine(&clipboard);
        engine.setRichBox(&box);
        // Built without the fixture, which would call Reset(). Turning IgnoreChange() off is not
        // enough to start the recording.
        engine.IgnoreChange(false);
        box.press('A', 0, QStringLiteral("a"));
        QCOMPARE(box.Text(), QStringLiteral("a"));
        QCOMPARE(engine.UndoCount(), 0);
        QSignalSpy changed(&engine, &clsUndo::StateChanged);
        engine.Undo();
        QCOMPARE(changed.count(), 0);
    }

    void ignoreChange()
    {
        Fixture f;
        f.press(QStringLiteral("a"));
        f.engine.IgnoreChange(true);
        // canUndo() is false while changes are ignored, although the step of the a is still on the
        // stack.
        QVERIFY(!f.engine.canUndo());
        f.press(QStringLiteral("b"));
        f.engine.InsertText(QStringLiteral("c"), true);
        QCOMPARE(f.box.Text(), QStringLiteral("abc")); // the edits happen
        QCOMPARE(f.engine.UndoCount(), 1);             // but are not stored
        // Undo works at the offset kept in the step and not at the caret. The b and c went in
        // behind the a, so offset 0 and length 1 still cover it.
        f.box.select(0, 0);
        f.press(QStringLiteral("^Z"));                 // undoes the a
        QCOMPARE(f.box.Text(), QStringLiteral("bc"));
        QVERIFY(f.engine.Recording());                 // and stores again
        f.press(QStringLiteral("d"));
        // The a moved to the redo stack and the new d emptied that, so the d is the one step left.
        QCOMPARE(f.engine.UndoCount(), 1);
    }

    void recordingIsOffWhileUndoAndRedoWrite()
    {
        Fixture f;
        f.press(QStringLiteral("a"));
        QList<bool> recording;
        // Runs while the box is being written to. Undo and Redo write once each here, which gives
        // two times three values. Recording has to be off then, or the engine would take its own
        // writes for new steps.
        f.box.onWrite = [&] { recording << f.engine.Recording() << f.engine.canUndo() << f.engine.canRedo(); };
        f.engine.Undo();
        f.engine.Redo();
        QCOMPARE(recording, QList<bool>({false, false, false, false, false, false}));
        QVERIFY(f.engine.Recording());
        QVERIFY(f.engine.canUndo());
    }

    void cutWithNothingSelectedKeepsTheClipboard()
    {
        Fixture f(QStringLiteral("abc"));
        f.clipboard.copyFromOtherProgram(QStringLiteral("behalten"));
        // Nothing is selected, so a cut must neither empty the clipboard nor store a step.
        f.press(QStringLiteral("^X"));
        QCOMPARE(f.clipboard.text(), QStringLiteral("behalten"));
        QCOMPARE(f.engine.UndoCount(), 0);
        f.box.select(0, 2);
        f.press(QStringLiteral("^X"));
        QCOMPARE(f.clipboard.text(), QStringLiteral("ab"));
        QCOMPARE(f.box.Text(), QStringLiteral("c"));
    }

    void pasteOfAnEmptyClipboardLeavesTheSelection()
    {
        Fixture f(QStringLiteral("abc"));
        f.box.select(0, 2);
        // The fake clipboard is empty at this point. Replacing the selection with nothing would
        // delete "ab", so both the text and the selection of two must stay.
        f.press(QStringLiteral("^V"));
        QCOMPARE(f.box.Text(), QStringLiteral("abc"));
        QCOMPARE(f.box.SelLength(), 2);
        QCOMPARE(f.engine.UndoCount(), 0);
    }

    void pasteCountsLineBreaksAsTheBoxDoes()
    {
        Fixture f(QStringLiteral("ab"));
        f.clipboard.copyFromOtherProgram(QStringLiteral("x\ny\rz"));
        f.box.select(1, 0);
        f.press(QStringLiteral("^V"));
        // The five characters from the clipboard become seven in the box, since both the "\n" and
        // the "\r" turn into "\r\n". Undo has to remove seven.
        QCOMPARE(f.box.Text(), QStringLiteral("ax\r\ny\r\nzb"));
        f.press(QStringLiteral("^Z"));
        QCOMPARE(f.box.Text(), QStringLiteral("ab"));
    }

    void richEditingCutsAndPastesRichText()
    {
        Fixture f(QStringLiteral("abc"));
        f.engine.setRichEditing(true);
        QVERIFY(f.engine.RichEditing());
        f.box.setMarks(0, 1, u'b');
        f.box.select(0, 2);
        f.press(QStringLiteral("^X"));
        // The star stands before a marked character: the a was marked, the b was not.
        QCOMPARE(f.clipboard.richText(), QStringLiteral("{\\rtf1 *ab}"));
        f.clipboard.copyRichTextFromOtherProgram(QStringLiteral("xy"), QStringLiteral("{\\rtf1 x*y}"));
        // The box has to find the same content as the engine finds on the clipboard, so the test
        // sets both by hand before each rich paste.
        f.box.pasteSource = f.clipboard.richText();
        f.press(QStringLiteral("^V"));
        QCOMPARE(f.box.Text(), QStringLiteral("xyc"));
        // The y alone carries the mark, at offset 1. Redo further down must bring the same marks
        // back, not just the text.
        QCOMPARE(f.box.marks(), QStringLiteral(" b "));
        f.press(QStringLiteral("^Z"));
        QCOMPARE(f.box.Text(), QStringLiteral("c"));
        f.press(QStringLiteral("^R"));
        QCOMPARE(f.box.Text(), QStringLiteral("xyc"));
        QCOMPARE(f.box.marks(), QStringLiteral(" b "));

        // Plain text alone on the clipboard is redone as plain text.
        f.clipboard.copyFromOtherProgram(QStringLiteral("pq"));
        f.box.pasteSource = QStringLiteral("pq");
        f.box.select(0, 0);
        f.press(QStringLiteral("^V"));
        f.press(QStringLiteral("^Z"));
        f.press(QStringLiteral("^R"));
        QCOMPARE(f.box.Text(), QStringLiteral("pqxyc"));
    }

    void copyUsesTheBoxsOwnCommand()
    {
        Fixture f(QStringLiteral("abc"));
        f.box.select(1, 1);
        f.press(QStringLiteral("^C"));
        // Copying leaves the text alone, so it stores no step.
        QCOMPARE(f.box.copied, QStringLiteral("{\\rtf1 b}"));
        QCOMPARE(f.engine.UndoCount(), 0);
    }

    void inputMethodTextIsOneStep()
    {
        Fixture f(QStringLiteral("Caf"));
        f.box.select(3, 0);
        f.box.commit(QStringLiteral("é"));
        f.box.commit(QString::fromUtf16(u"日本"));
        // Each commit is one step whatever its length, so the first Ctrl+Z removes both characters
        // of the second commit together.
        QCOMPARE(f.engine.UndoCount(), 2);
        f.press(QStringLiteral("^Z"));
        QCOMPARE(state(f.box), QStringLiteral("Café|4|0"));
        f.press(QStringLiteral("^Z"));
        f.press(QStringLiteral("^R"));
        QCOMPARE(state(f.box), QStringLiteral("Café|4|0"));
    }

    // Select to the top and to the bottom keep the first visible line.
    void selectToTopAndBottomKeepTheView_data()
    {
        QTest::addColumn<int>("firstVisible");
        QTest::addColumn<int>("caretLine");
        QTest::newRow("view in the middle") << 10 << 12;
        QTest::newRow("view at the top") << 0 << 3;
        QTest::newRow("view at the end") << 25 << 28;
    }
    void selectToTopAndBottomKeepTheView()
    {
        QFETCH(int, firstVisible);
        QFETCH(int, caretLine);
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("Zeile %1").arg(i, 2, 10, QLatin1Char('0'));
        Fixture f(lines.join(QStringLiteral("\r\n")));
        const int lineLength = 10; // "Zeile nn\r\n"
        const int caret = caretLine * lineLength + 3;

        f.box.scrollTo(firstVisible);
        f.box.select(caret, 0);
        QVERIFY(!f.press(QStringLiteral("^T")));
        QCOMPARE(f.box.SelStart(), 0);
        // Ctrl+T selects from the start of the text to the caret. That moves the selection far
        // above the view, so the engine has to scroll back to the line that was at the top.
        QCOMPARE(f.box.SelLength(), caret);
        QCOMPARE(f.box.firstVisibleLine(), firstVisible);
        QCOMPARE(f.box.focusTaken, 1);

        // With two characters selected, Ctrl+B starts behind them: for caret 123 at 125, and of
        // the 298 characters 173 are selected.
        f.box.select(caret, 2);
        QVERIFY(!f.press(QStringLiteral("^B")));
        QCOMPARE(f.box.SelStart(), caret + 2);
        QCOMPARE(f.box.SelLength(), f.box.TextLength() - caret - 2);
        QCOMPARE(f.box.firstVisibleLine(), firstVisible);
        QCOMPARE(f.engine.UndoCount(), 0);
        // An override cursor set during the work must have been taken off again, or it would stay
        // for the whole program.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Every box keeps its own stacks while another is bound; keys of a box
    // not bound are not watched.
    void twoBoxesEachWithItsOwnHistory()
    {
        FakeClipboard clipboard;
        FakeTextBox first;
        FakeTextBox second;
        clsUndo engine(&clipboard);
        engine.setRichBox(&first);
        engine.Reset();
        first.press('A', 0, QStringLiteral("a"));
        first.press('B', 0, QStringLiteral("b"));

        engine.setRichBox(&second);
        QCOMPARE(engine.RichBox(), &second);
        // Binding another box takes the engine off the first, whose keys then reach the box alone.
        QVERIFY(!first.keyHandler());
        QCOMPARE(engine.UndoCount(), 0);
        // Reset() starts the recording for a newly bound box. Going back to a box further down is
        // done without it, since it would empty the stacks kept for that box.
        engine.Reset();
        second.press('X', 0, QStringLiteral("x"));
        first.press('C', 0, QStringLiteral("c")); // not bound: no step
        QCOMPARE(engine.UndoCount(), 1);
        second.press('Z', 2, QString());
        QCOMPARE(second.Text(), QString());
        QCOMPARE(first.Text(), QStringLiteral("abc"));

        engine.setRichBox(&first);
        QCOMPARE(engine.UndoCount(), 2);
        QCOMPARE(engine.RedoCount(), 0);
        // The c was typed at the end, behind both steps, so the step of the b still fits and Undo
        // leaves "ac".
        first.select(2, 0);
        first.press('Z', 2, QString());
        QCOMPARE(first.Text(), QStringLiteral("ac"));

        engine.setRichBox(&second);
        QCOMPARE(engine.UndoCount(), 0);
        QCOMPARE(engine.RedoCount(), 1);
        second.press('R', 2, QString());
        QCOMPARE(second.Text(), QStringLiteral("x"));
    }

    void aBoxThatGoesTakesItsHistoryAlong()
    {
        FakeClipboard clipboard;
        clsUndo engine(&clipboard);
        // Held by pointer so that the test can end the box's life while the engine lives on.
        auto first = std::make_unique<FakeTextBox>();
        FakeTextBox second;
        engine.setRichBox(first.get());
        engine.Reset();
        first->press('A', 0, QStringLiteral("a"));
        engine.setRichBox(&second);
        engine.Reset();
        second.press('B', 0, QStringLiteral("b"));
        engine.setRichBox(first.get());
        first.reset(); // the bound box goes
        QCOMPARE(engine.RichBox(), nullptr);
        QCOMPARE(engine.UndoCount(), 0);
        engine.Undo();   // nothing bound: nothing to do, and no crash
        engine.setRichBox(&second);
        // The b of the second box is still there: a box that goes takes its own steps and no
        // others.
        QCOMPARE(engine.UndoCount(), 1);

        // A box that goes while another is bound leaves no history behind
        // for a later box.
        auto third = std::make_unique<FakeTextBox>();
        engine.setRichBox(third.get());
        engine.Reset();
        third->press('C', 0, QStringLiteral("c"));
        engine.setRichBox(&second);
        third.reset();
        FakeTextBox fourth;
        engine.setRichBox(&fourth);
        // The third box had one step when it went. The new box must start with none, and has not
        // been reset yet either.
        QCOMPARE(engine.UndoCount(), 0);
        QVERIFY(!engine.canUndo());
    }

    void theEngineLetsGoOfItsBoxWhenItGoes()
    {
        FakeClipboard clipboard;
        FakeTextBox box;
        {
            clsUndo engine(&clipboard);
            engine.setRichBox(&box);
            QCOMPARE(box.keyHandler(), &engine);
        }
        // A handler left behind would point to a destroyed engine, and the next key in the box
        // would call it.
        QVERIFY(!box.keyHandler());
    }

    void anUnboundEngineDoesNothing()
    {
        // Neither box nor clipboard is given, so every command has to check for both before use.
        clsUndo engine(nullptr);
        engine.Reset();
        engine.Cut();
        engine.Paste();
        engine.Delete();
        engine.Copy();
        engine.InsertText(QStringLiteral("x"), true);
        // The count of 1 also shows that Cut, Paste, Delete and Copy stored nothing before it.
        QCOMPARE(engine.UndoCount(), 1); // the step is stored, the box part skipped
        engine.Undo();
        QCOMPARE(engine.RedoCount(), 1);
    }
};

// Q_OBJECT is used in a .cpp, so the output of moc has to be included here, below the class it
// belongs to.
QTEST_MAIN(TestUndoEngine)
#include "tst_undo_engine.moc"
