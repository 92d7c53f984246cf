#include "EditCommands.h"
#include "EditingHost.h"
#include "FakeClipboard.h"
#include "RichTextBox.h"

#include <QWidget>
#include <QtTest>

namespace {

// The window that holds the documents, as the edit commands see it: one
// text box (or none), a clipboard, and the steps the undo engine is given.
class FakeEditingHost : public EditingHost
{
public:
    QWidget window;
    RichTextBox *box = nullptr;
    FakeClipboard board;
    int recorded = 0;

    QWidget *commandWindow() override { return &window; }
    RichTextBox *activeTextBox() const override { return box; }
    RichTextBox *textBoxInFront() override { return box; }
    Clipboard *clipboard() const override { return &const_cast<FakeClipboard &>(board); }
    void recordEdit(RichTextBox &target, const std::function<void(EditableText &)> &edit) override
    {
        ++recorded;
        edit(target);
    }
    void insertUndoableText(RichTextBox *target, const QString &text) override { target->setSelText(text); }
    void replaceUndoableRanges(RichTextBox *target, const QList<EditableText::Range> &ranges,
                               const QString &text) override
    {
        target->replaceRanges(ranges, text);
    }
};

} // namespace

// The edit commands without a main window.
class TestEditCommandsAlone : public QObject
{
    Q_OBJECT
private slots:
    // Cut takes the selection away only once the clipboard holds it, as one
    // undo step; Copy changes nothing in the text; Paste is one step.
    void clipboardCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("writes");   // the clipboard's answers, "-" a refusal
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("steps");
        QTest::newRow("cut") << "mnuEditCut_Click" << "" << " Welt" << "Hallo" << 1;
        QTest::newRow("cut, clipboard refuses") << "mnuEditCut_Click" << "-" << "Hallo Welt" << "alt" << 0;
        QTest::newRow("copy") << "mnuEditCopy_Click" << "" << "Hallo Welt" << "Hallo" << 0;
        QTest::newRow("paste") << "mnuEditPaste_Click" << "" << "alt Welt" << "alt" << 1;
    }
    void clipboardCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, writes);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        QFETCH(int, steps);
        FakeEditingHost host;
        RichTextBox box(&host.window);
        host.box = &box;
        box.setText(QStringLiteral("Hallo Welt"));
        box.setSelStart(0);
        box.setSelLength(5);
        QVERIFY(host.board.setText(QStringLiteral("alt")));
        host.board.writeOutcomes = writes;
        EditCommands commands(host);

        QVERIFY(QMetaObject::invokeMethod(&commands, command.toLatin1().constData()));

        QCOMPARE(box.Text(), text);
        QCOMPARE(host.board.text(), clipboard);
        QCOMPARE(host.recorded, steps);
    }

    void withoutAWindowNothingHappens()
    {
        FakeEditingHost host;
        host.board.copyFromOtherProgram(QStringLiteral("fremd"));
        EditCommands commands(host);
        commands.mnuEditCut_Click();
        commands.mnuEditCopy_Click();
        commands.mnuEditPaste_Click();
        commands.mnuEditSelectAll_Click();
        QCOMPARE(host.recorded, 0);
        QCOMPARE(host.board.text(), QStringLiteral("fremd"));
    }
};

QTEST_MAIN(TestEditCommandsAlone)
#include "tst_edit_commands_alone.moc"
