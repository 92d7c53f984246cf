#include "CharOffset.h"
#include "EditingHost.h"
#include "FakeClipboard.h"
#include "FormatCommands.h"
#include "RichTextBox.h"
#include "SettingsTable.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// The window that holds the documents, as the format commands see it: the
// box in front is made only when a command asks for one to be made, and
// every edit handed to the undo engine is counted.
class FakeEditingHost : public EditingHost
{
public:
    QWidget window;
    std::unique_ptr<RichTextBox> box;
    FakeClipboard board;
    int recorded = 0;
    int made = 0;

    RichTextBox &makeBox(const QString &text)
    {
        box = std::make_unique<RichTextBox>(&window);
        box->setText(text);
        return *box;
    }

    QWidget *commandWindow() override { return &window; }
    RichTextBox *activeTextBox() const override { return box.get(); }
    RichTextBox *textBoxInFront() override
    {
        if (!box) {
            ++made;
            makeBox(QString());
        }
        return box.get();
    }
    Clipboard *clipboard() const override { return &const_cast<FakeClipboard &>(board); }
    void recordEdit(RichTextBox &target, const std::function<void(EditableText &)> &edit) override
    {
        ++recorded;
        edit(target);
    }
    void insertUndoableText(RichTextBox *, const QString &) override { QFAIL("not a format command's step"); }
    void replaceUndoableRanges(RichTextBox *, const QList<EditableText::Range> &, const QString &) override
    {
        QFAIL("not a format command's step");
    }
};

void select(RichTextBox &box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

} // namespace

// The format commands without a main window.
class TestFormatCommandsAlone : public QObject
{
    Q_OBJECT
private slots:
    // A case change is one undo step of the selection itself; the text goes
    // through the clipboard, which is empty afterwards, and a clipboard that
    // refuses it changes nothing in the result.
    void caseChanges_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("writes");   // the clipboard's answers, "-" a refusal
        QTest::addColumn<QString>("text");
        QTest::newRow("lower") << "mnuFormatCSLower_Click" << "" << "[hallo welt] Rest";
        QTest::newRow("upper") << "mnuFormatCSUpper_Click" << "" << "[HALLO WELT] Rest";
        QTest::newRow("words") << "mnuFormatCSSC_Click" << "" << "[Hallo Welt] Rest";
        QTest::newRow("words, clipboard refuses") << "mnuFormatCSSC_Click" << "-" << "[Hallo Welt] Rest";
    }
    void caseChanges()
    {
        QFETCH(QString, command);
        QFETCH(QString, writes);
        QFETCH(QString, text);
        FakeEditingHost host;
        RichTextBox &box = host.makeBox(QStringLiteral("[hALLO wELT] Rest"));
        select(box, 1, 10);
        host.board.copyFromOtherProgram(QStringLiteral("vorher"));
        host.board.writeOutcomes = writes;
        FormatCommands commands(host);

        QVERIFY(QMetaObject::invokeMethod(&commands, command.toLatin1().constData()));

        QCOMPARE(box.Text(), text);
        QCOMPARE(host.recorded, 1);
        QVERIFY(host.board.text().isEmpty());
    }

    // The font dialog works on the window in front only; the other commands
    // make one first, as typing would.
    void whichBoxTheCommandsTake()
    {
        FakeEditingHost host;
        FormatCommands commands(host);
        int asked = 0;
        commands.setFontChooser([&](const FormatCommands::FontChoice &) -> std::optional<FormatCommands::FontChoice> {
            ++asked;
            return std::nullopt;
        });
        SettingsTable::setFontName(QStringLiteral("Vorher"));

        commands.mnuFormatFont_Click();
        QCOMPARE(asked, 0);
        QCOMPARE(host.made, 0);
        QCOMPARE(SettingsTable::fontName(), QStringLiteral("Vorher"));

        commands.mnuFormatBullets_Click();
        QCOMPARE(host.made, 1);
        QVERIFY(host.box->document()->firstBlock().textList());
        QCOMPARE(host.recorded, 0);
    }

    // A script offset over runs of different sizes: each run keeps its size
    // and gets the same offset; no script takes it away again. None of it is
    // an undo step of its own.
    void scriptsKeepEachRunsSize()
    {
        FakeEditingHost host;
        RichTextBox &box = host.makeBox(QString());
        box.setSelRTF(QStringLiteral("{\\rtf1\\ansi\\fs20 klein\\fs40 gross}"));
        select(box, 0, 10);
        FormatCommands commands(host);
        const auto runAt = [&box](int offset) {
            QTextCursor at(box.document());
            at.setPosition(box.positionFromOffset(offset) + 1);
            return at.charFormat();
        };

        commands.mnuFormatSuperScript_Click();
        QCOMPARE(runAt(1).fontPointSize(), 10.0);
        QCOMPARE(runAt(7).fontPointSize(), 20.0);
        QCOMPARE(CharOffset::twips(runAt(1)), 55);
        QCOMPARE(CharOffset::twips(runAt(7)), 55);

        commands.mnuFormatSubScript_Click();
        QCOMPARE(CharOffset::twips(runAt(7)), -55);

        commands.mnuFormatNoScript_Click();
        QCOMPARE(CharOffset::twips(runAt(1)), 0);
        QCOMPARE(CharOffset::twips(runAt(7)), 0);
        QCOMPARE(runAt(7).fontPointSize(), 20.0);
        QCOMPARE(box.Text(), QStringLiteral("kleingross"));
        QCOMPARE(host.recorded, 0);
    }

    // An accepted font applies to the selection only; text that follows the
    // box's colour keeps following it when the colour offered comes back.
    void acceptedFontKeepsTheBoxColour()
    {
        FakeEditingHost host;
        RichTextBox &box = host.makeBox(QStringLiteral("eins zwei"));
        select(box, 5, 4);
        FormatCommands commands(host);
        commands.setFontChooser([](const FormatCommands::FontChoice &preset) -> std::optional<FormatCommands::FontChoice> {
            FormatCommands::FontChoice chosen = preset;
            chosen.font.setItalic(true);
            return chosen;
        });

        commands.mnuFormatFont_Click();

        QTextCursor at(box.document());
        at.setPosition(box.positionFromOffset(7));
        QVERIFY(at.charFormat().fontItalic());
        QCOMPARE(at.charFormat().foreground().style(), Qt::NoBrush);
        at.setPosition(box.positionFromOffset(2));
        QVERIFY(!at.charFormat().fontItalic());
        QCOMPARE(host.recorded, 0);
    }
};

QTEST_MAIN(TestFormatCommandsAlone)
#include "tst_format_commands_alone.moc"
