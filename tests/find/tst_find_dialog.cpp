/*
 * Drives frmFind by clicking its controls, with FakeBox in place of a text box and Dialog wiring
 * the two together. The form gets its box from a function that returns the active FindTarget, and
 * its messages go to a list. The tests then read the text, selection and step count of the box and
 * the captions and enabled state of the buttons. The first click on cmdReplace merely unfolds the
 * form, so tests that replace text spend one click on that beforehand.
 */
#include "AccessibleTree.h"
#include "FindTarget.h"
#include "frmFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

// A text box in a string: the box's forward find, its selection, and
// insertions counted as the undo engine would count its steps.
class FakeBox : public FindTarget
{
public:
    explicit FakeBox(QString text) : text(std::move(text)) {}

    // Selects the first match at or after start and returns its offset; on -1 the old selection
    // stays. Offsets are plain string indexes here.
    int find(const QString &needle, int start, int options) override
    {
        if (needle.isEmpty())
            return -1;
        const Qt::CaseSensitivity cs = (options & MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // After a rejected candidate the search moves on by one character. For "der" as a whole
        // word in "der oder der" from 3, index 5 fails because of the "o" before it, and 9 is
        // taken.
        for (int at = text.indexOf(needle, start, cs); at >= 0; at = text.indexOf(needle, at + 1, cs)) {
            if ((options & WholeWord) && !isWord(at, needle.size()))
                continue;
            selStartValue = at;
            selLengthValue = needle.size();
            return at;
        }
        return -1;
    }
    int selStart() const override { return selStartValue; }
    int selLength() const override { return selLengthValue; }
    QString selText() const override { return text.mid(selStartValue, selLengthValue); }
    // Replaces the selection, or inserts at the caret if it is empty, and leaves the caret behind
    // the new text, so that a search from there cannot find the insertion again.
    void insertText(const QString &inserted) override
    {
        text.replace(selStartValue, selLengthValue, inserted);
        selStartValue += inserted.size();
        selLengthValue = 0;
        ++steps;
    }
    void focusBox() override { ++focused; }

    void select(int start, int length)
    {
        selStartValue = start;
        selLengthValue = length;
    }

    QString text;
    int selStartValue = 0;
    int selLengthValue = 0;
    int steps = 0;
    int focused = 0;

private:
    // Neither neighbour may be a letter or digit. An index outside the text counts as no word
    // character, so a match at either end of the text can qualify.
    bool isWord(int at, int length) const
    {
        auto wordChar = [this](int i) { return i >= 0 && i < text.size() && text.at(i).isLetterOrNumber(); };
        return !wordChar(at - 1) && !wordChar(at + length);
    }
};

// Owns the form under test. The lambdas hold this object's address, so it has to stay where it was
// built, and active is set before the form is created because the form may ask for its box while
// loading.
struct Dialog
{
    explicit Dialog(FakeBox *box) : active(box)
    {
        dialog = new frmFind([this] { return active; }, nullptr);
        // A form that deleted itself on closing would be deleted a second time in the destructor.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setMessagePresenter([this](const QString &text) { messages << text; });
    }
    ~Dialog() { delete dialog; }

    template<typename T> T *child(const char *name) const
    {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        // Stops the run with the name, where a null pointer would crash in the caller without
        // saying which control is missing.
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    void click(const char *name) const { button(name)->click(); }
    void setFind(const QString &text) const { child<QComboBox>("cboFind")->setCurrentText(text); }
    void setReplace(const QString &text) const { child<QComboBox>("cboReplace")->setCurrentText(text); }
    QString findCaption() const { return button("cmdFind")->text(); }
    // True if both buttons are enabled. A false result may mean that just one is off, so tests
    // that need both off ask each button.
    bool replaceEnabled() const
    {
        return button("cmdReplace")->isEnabled() && button("cmdReplaceAll")->isEnabled();
    }

    // Tests may point this at another box, or at null, between two clicks.
    FindTarget *active;
    frmFind *dialog;
    QStringList messages;
};

} // namespace

class FindDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void loadShowsSelectionAndCompactLayout();
    void findContinuesAfterSelection();
    void searchingPastTheLastMatch();
    void findFromTheTopAfterReplaceFoundNothing();
    void replaceNeedsAnExactSelection();
    void firstReplaceClickOnlyExpands();
    void replaceAll_data();
    void replaceAll();
    void emptyFindTextDoesNothing();
    void actsOnTheActiveBox();
};

void FindDialogTest::loadShowsSelectionAndCompactLayout()
{
    FakeBox box(QStringLiteral("Hallo Welt, Hallo"));
    box.select(0, 5);
    Dialog d(&box);
    QCOMPARE(d.dialog->windowTitle(), QStringLiteral("Find"));
    const auto *find = d.child<QComboBox>("cboFind");
    QCOMPARE(find->currentText(), QStringLiteral("Hallo"));
    QCOMPARE(find->count(), 1);
    QCOMPARE(d.child<QComboBox>("cboReplace")->currentText(), QString());
    // The test itself never shows the form, and isVisible() is false for the children of an
    // unshown window; isHidden() tells which controls were hidden on purpose.
    QVERIFY(d.child<QComboBox>("cboReplace")->isHidden());
    QVERIFY(d.button("cmdReplaceAll")->isHidden());
    QCOMPARE(d.button("cmdReplace")->text(), QStringLiteral("&Ersetzen..."));
    QCOMPARE(d.findCaption(), QStringLiteral("&Suchen"));
    QCOMPARE(d.child<QCheckBox>("chkMatchCase")->text(), QStringLiteral("Gro?Kleinschreibung beachten"));
    QVERIFY(!d.dialog->isModal());
    // Unfolds the replace controls, so that the check for unnamed controls meets them unhidden.
    d.click("cmdReplace");
    QCOMPARE(AccessibleTree::unnamedControls(d.dialog), QStringList());
}

void FindDialogTest::findContinuesAfterSelection()
{
    FakeBox box(QStringLiteral("Hallo Welt, Hallo"));
    box.select(0, 5);
    Dialog d(&box);
    d.click("cmdFind");
    // The search starts behind the selected "Hallo" at 0 to 4, so it finds the one at 12.
    QCOMPARE(box.selStart(), 12);
    QCOMPARE(box.selLength(), 5);
    QCOMPARE(box.focused, 1);
    QVERIFY(d.messages.isEmpty());
}

void FindDialogTest::searchingPastTheLastMatch()
{
    FakeBox box(QStringLiteral("eins zwei eins"));
    Dialog d(&box);
    d.setFind(QStringLiteral("eins"));
    d.click("cmdFind");
    d.click("cmdFind");
    QCOMPARE(box.selStart(), 10);
    // Behind the match at 10 there is none left. The search says so instead of starting over at 0,
    // and one more click below gives the same message again.
    d.click("cmdFind");
    QCOMPARE(d.messages, QStringList{QStringLiteral("Der Bereich wurde durchsucht.")});
    QCOMPARE(d.findCaption(), QStringLiteral("&Suchen"));
    QVERIFY(!d.button("cmdReplace")->isEnabled());
    QVERIFY(!d.button("cmdReplaceAll")->isEnabled());
    d.click("cmdFind");
    QCOMPARE(d.messages.size(), 2);
    QCOMPARE(d.messages.last(), QStringLiteral("Der Bereich wurde durchsucht."));
}

void FindDialogTest::findFromTheTopAfterReplaceFoundNothing()
{
    FakeBox box(QStringLiteral("rot grün rot"));
    Dialog d(&box);
    d.click("cmdReplace");
    d.setFind(QStringLiteral("rot"));
    d.setReplace(QStringLiteral("blau"));
    d.click("cmdReplace");   // finds the first, replaces it, finds the second
    QCOMPARE(box.text, QStringLiteral("blau grün rot"));
    // "blau" is one character longer than "rot", which moves the second match from 9 to 10.
    QCOMPARE(box.selStart(), 10);
    d.click("cmdReplace");   // replaces the second, finds nothing more
    QCOMPARE(box.text, QStringLiteral("blau grün blau"));
    QCOMPARE(d.messages.last(), QStringLiteral("Text nicht gefunden"));
    QCOMPARE(d.findCaption(), QStringLiteral("&Find"));
    QVERIFY(!d.replaceEnabled());

    box.text = QStringLiteral("noch ein rot");
    box.select(0, 0);
    d.click("cmdFind");      // "&Find" searches from the top and enables the buttons
    QCOMPARE(box.selStart(), 9);
    QCOMPARE(d.findCaption(), QStringLiteral("&Find Next"));
    QVERIFY(d.replaceEnabled());

    box.text = QStringLiteral("nichts");
    d.setFind(QStringLiteral("rot"));
    // Without a match Replace All leaves the caption at "&Find", so the next click searches from
    // the top; when that fails too, the caption goes to "&Suchen".
    d.click("cmdReplaceAll");
    d.click("cmdFind");
    QCOMPARE(d.messages.last(), QStringLiteral("Text nicht gefunden"));
    QCOMPARE(d.findCaption(), QStringLiteral("&Suchen"));
}

void FindDialogTest::replaceNeedsAnExactSelection()
{
    // Without match case the box finds "hallo" for "Hallo"; Replace leaves
    // it and moves on to the next match.
    FakeBox box(QStringLiteral("hallo Hallo"));
    Dialog d(&box);
    d.click("cmdReplace");
    d.setFind(QStringLiteral("Hallo"));
    d.setReplace(QStringLiteral("Tag"));
    d.click("cmdReplace");
    QCOMPARE(box.text, QStringLiteral("hallo Hallo"));
    QCOMPARE(box.selStart(), 6);
    d.click("cmdReplace");
    QCOMPARE(box.text, QStringLiteral("hallo Tag"));
    QCOMPARE(box.steps, 1);
}

void FindDialogTest::firstReplaceClickOnlyExpands()
{
    FakeBox box(QStringLiteral("a b a"));
    // The selected "a" is also the find text, so a click that did more than unfold the form would
    // replace it.
    box.select(0, 1);
    Dialog d(&box);
    d.click("cmdReplace");
    QVERIFY(d.dialog->isExpanded());
    QVERIFY(!d.child<QComboBox>("cboReplace")->isHidden());
    QVERIFY(!d.button("cmdReplaceAll")->isHidden());
    QCOMPARE(d.button("cmdReplace")->text(), QStringLiteral("&Ersetzen"));
    QVERIFY(d.button("cmdReplace")->y() < d.button("cmdReplaceAll")->y());
    QCOMPARE(box.text, QStringLiteral("a b a"));
    QCOMPARE(box.steps, 0);
}

void FindDialogTest::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");

    // The search has to go on behind each insertion: the caret stands at 2, 4 and 6, which makes
    // three steps. Searching again from the start of the match would find the new "a" without end.
    QTest::newRow("a by aa") << "aaa" << "a" << "aa" << 0 << "aaaaaa" << 3;
    QTest::newRow("removed") << "x-y-z" << "-" << "" << 0 << "xyz" << 2;
    QTest::newRow("case folded") << "Ab ab AB" << "ab" << "c" << 0 << "c c c" << 3;
    QTest::newRow("match case") << "Ab ab AB" << "ab" << "c" << int(FindTarget::MatchCase) << "Ab c AB" << 1;
    QTest::newRow("whole word") << "der oder der" << "der" << "die" << int(FindTarget::WholeWord)
                                << "die oder die" << 2;
    QTest::newRow("no match") << "nichts" << "etwas" << "x" << 0 << "nichts" << 0;
}

void FindDialogTest::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, options);
    QFETCH(QString, result);
    QFETCH(int, count);

    FakeBox box(text);
    // With the caret at the end, a search from the caret would find nothing, so the counts prove
    // that Replace All begins at the top.
    box.select(text.size(), 0);
    Dialog d(&box);
    d.click("cmdReplace");
    d.child<QCheckBox>("chkWholeWord")->setChecked(options & FindTarget::WholeWord);
    d.child<QCheckBox>("chkMatchCase")->setChecked(options & FindTarget::MatchCase);
    d.setFind(find);
    d.setReplace(replacement);
    d.click("cmdReplaceAll");

    QCOMPARE(box.text, result);
    QCOMPARE(box.steps, count);   // one undo step per replacement
    if (count > 0) {
        QCOMPARE(d.messages, QStringList{QStringLiteral("Der Bereich wurde durchsucht. \r\n%1 replacements have been made.")
                                             .arg(count)});
    } else {
        QVERIFY(d.messages.isEmpty());
    }
    // Caption and buttons end up the same with and without a match; only the message differs.
    QCOMPARE(d.findCaption(), QStringLiteral("&Find"));
    QVERIFY(!d.button("cmdReplace")->isEnabled());
    QVERIFY(!d.button("cmdReplaceAll")->isEnabled());
}

void FindDialogTest::emptyFindTextDoesNothing()
{
    FakeBox box(QStringLiteral("abc"));
    Dialog d(&box);
    d.click("cmdReplace");
    d.setFind(QString());
    d.setReplace(QStringLiteral("x"));
    d.click("cmdReplace");
    d.click("cmdReplaceAll");
    QCOMPARE(box.text, QStringLiteral("abc"));
    QVERIFY(d.messages.isEmpty());
    QCOMPARE(d.findCaption(), QStringLiteral("&Suchen"));
    // Unlike a search that fails, an empty find text leaves the replace buttons enabled.
    QVERIFY(d.replaceEnabled());
}

void FindDialogTest::actsOnTheActiveBox()
{
    FakeBox first(QStringLiteral("Ziel im ersten"));
    FakeBox second(QStringLiteral("Ziel im zweiten"));
    Dialog d(&first);
    d.click("cmdReplace");
    d.setFind(QStringLiteral("Ziel"));
    d.setReplace(QStringLiteral("Ort"));
    // The form was loaded with the first box. A target kept since then, instead of being asked for
    // at the click, would show as a change in first.text.
    d.active = &second;
    d.click("cmdReplaceAll");
    QCOMPARE(first.text, QStringLiteral("Ziel im ersten"));
    QCOMPARE(second.text, QStringLiteral("Ort im zweiten"));
    d.active = nullptr;
    d.click("cmdFind");   // no document window: nothing happens
    // The one message is the count from Replace All; the click without a box added none.
    QCOMPARE(d.messages.size(), 1);
}

QTEST_MAIN(FindDialogTest)
#include "tst_find_dialog.moc"
