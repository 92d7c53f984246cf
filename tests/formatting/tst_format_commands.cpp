/*
 * Tests the editing commands in a complete main window. A typical test fills the active document's
 * box, selects a range, triggers a menu entry or presses a key, and then reads back the text,
 * formats, clipboard, settings or undo steps. init makes a new window before each test function
 * and data row, and cleanup deletes it afterwards. The clipboard belongs to the fixture, and tests
 * fill it as another program would. Several font tests put a function in the place of the font
 * dialog, which sees the preset and returns the answer, with nullopt for Cancel.
 */
#include "CharOffset.h"
#include "EditCommands.h"
#include "FontColourDialog.h"
#include "FormatCommands.h"
#include "MainActions.h"
#include "MainWindowFixture.h"
#include "RichTextBox.h"
#include "SettingsTable.h"
#include "clsUndo.h"
#include "frmFind.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTextBlock>
#include <QTextList>
#include <QtTest>

// The Edit and Format menus' commands on the active document window's box,
// run through their menu entries as the user does.
class FormatCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyAndCutPutPlainText();
    void pasteInsertsRtfSourceFormatted();
    void ctrlVPastesAsTheMenuDoes_data();
    void ctrlVPastesAsTheMenuDoes();
    void caseChanges_data();
    void caseChanges();
    void fontOnMixedSelectionDoesNothing();
    void fontCancelStoresThePreset();
    void fontAcceptedApplies();
    void fontDialogOffersAndAppliesTheColour();
    void fontDialogHoldsItsPreset();
    void fontDialogEndsAsAWholeByItsKeys_data();
    void fontDialogEndsAsAWholeByItsKeys();
    void bulletToggle();
    void scriptOffsets();
    void findDialogReplacesInTheActiveWindow();
    void menuEditsAreUndoneInTheirPlace_data();
    void menuEditsAreUndoneInTheirPlace();
    void shortcutsReachTheCommandsFromTheBox();

private:
    void trigger(const char *name) { m_main->actions().action(QString::fromLatin1(name))->trigger(); }
    // Asks for the active document on each call, because a test that opens a second document goes
    // on in that one's box.
    RichTextBox *box() const { return m_main->activeDocument()->rtfText(); }
    void setBoxText(const QString &text)
    {
        box()->setText(text);
    }
    // Both values count as Text() does, where a line break takes two characters. A length of 0
    // only places the caret.
    void select(int start, int length)
    {
        box()->setSelStart(start);
        box()->setSelLength(length);
    }

    MainWindowFixture m_fixture;
    frmMain *m_main = nullptr;
};

void FormatCommandsTest::init()
{
    m_main = m_fixture.make();
    m_main->show();
    // Tests that set the focus and send keys need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // box() uses the active document without a check of its own. When a check in init fails,
    // QtTest does not run the test function.
    QVERIFY(m_main->activeDocument());
}

void FormatCommandsTest::cleanup()
{
    // Runs after a failed test as well, so no window is carried over into the next one.
    delete m_main;
    m_main = nullptr;
}

void FormatCommandsTest::copyAndCutPutPlainText()
{
    // setSelRTF puts its text in the place of the selection, so the box is emptied first to hold
    // nothing else.
    setBoxText(QString());
    box()->setSelRTF(QStringLiteral("{\\rtf1\\ansi {\\b fett} normal}"));
    select(0, 4);
    trigger("mnuEditCopy");
    QCOMPARE(m_fixture.clipboard.text(), QStringLiteral("fett"));
    // The copied word is bold, but the clipboard is offered no rich-text form of it.
    QVERIFY(m_fixture.clipboard.richText().isEmpty());

    trigger("mnuEditCut");
    QCOMPARE(box()->Text(), QStringLiteral(" normal"));
    QCOMPARE(m_fixture.clipboard.text(), QStringLiteral("fett"));

    // Pasting it back brings the text without its bold face.
    select(7, 0);
    trigger("mnuEditPaste");
    QCOMPARE(box()->Text(), QStringLiteral(" normalfett"));
    QTextCursor at(box()->document());
    // Without a selection, charFormat describes the character before the cursor. Offset 10
    // therefore asks about the first "t" of "fett", which takes offsets 7 to 10.
    at.setPosition(box()->positionFromOffset(10));
    QVERIFY(at.charFormat().fontWeight() != QFont::Bold);
}

void FormatCommandsTest::pasteInsertsRtfSourceFormatted()
{
    setBoxText(QStringLiteral("vor nach"));
    select(4, 0);
    // The clipboard gets the rich-text source as a string, and the paste has to recognise it and
    // insert the formatted word instead of the source.
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("{\\rtf1\\ansi {\\b fett}}"));
    trigger("mnuEditPaste");
    QCOMPARE(box()->Text(), QStringLiteral("vor fettnach"));
    QTextCursor at(box()->document());
    // "fett" now takes offsets 4 to 7, and the cursor at 6 reads the format of its "e".
    at.setPosition(box()->positionFromOffset(6));
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
}

void FormatCommandsTest::ctrlVPastesAsTheMenuDoes_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Bearbeiten > Einfügen") << false;
    QTest::newRow("Ctrl+V in the box") << true;
}

// The key and the menu entry are one command: rich-text source on the
// clipboard goes in formatted, as one undo step.
void FormatCommandsTest::ctrlVPastesAsTheMenuDoes()
{
    QFETCH(bool, byKey);
    setBoxText(QStringLiteral("vor nach"));
    m_main->activateWindow();
    box()->setFocus();
    // The window system activates the window in its own time, so the focus is waited for. The menu
    // row does the same and starts from the same state as the key row.
    QTRY_VERIFY(box()->hasFocus());
    select(4, 0);
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("{\\rtf1\\ansi {\\b Fett} normal}"));
    m_main->setMenu();
    // Only the difference counts below, whatever steps the engine already holds.
    const int steps = m_main->Undocls()->UndoCount();
    if (byKey)
        QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    else
        trigger("mnuEditPaste");
    QCOMPARE(box()->Text(), QStringLiteral("vor Fett normalnach"));
    QTextCursor at(box()->document());
    at.setPosition(box()->positionFromOffset(6));
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    // The character before offset 11 is the "o" of "normal", which lies outside the bold group.
    at.setPosition(box()->positionFromOffset(11));
    QVERIFY(at.charFormat().fontWeight() != QFont::Bold);
    // The caret stands behind the pasted text: 4 + 11 characters of "Fett normal" = 15.
    QCOMPARE(box()->SelStart(), 15);
    QCOMPARE(m_main->Undocls()->UndoCount(), steps + 1);
    // One key press has to take out the bold and the normal part together.
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box()->Text(), QStringLiteral("vor nach"));
}

void FormatCommandsTest::caseChanges_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("converted");
    QTest::newRow("lower") << "mnuFormatCSLower" << "hALLO wELT" << "hallo welt";
    QTest::newRow("upper") << "mnuFormatCSUpper" << "hALLO wELT" << "HALLO WELT";
    QTest::newRow("word") << "mnuFormatCSSC" << "hALLO wELT" << "Hallo Welt";
    // Of the signs in these two rows only the space starts a new word: the letters after the
    // comma, the apostrophe and the hyphen stay small. The rest of each word is put in lower case,
    // as "ÄPFEL" shows.
    QTest::newRow("word, comma") << "mnuFormatCSSC" << "eins,zwei" << "Eins,zwei";
    QTest::newRow("word, punctuation") << "mnuFormatCSSC" << "ÄPFEL und o'neil-straße."
                                       << "Äpfel Und O'neil-straße.";
}

void FormatCommandsTest::caseChanges()
{
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, converted);
    // The brackets lie outside the selection and show whether the command changes more than it was
    // given.
    setBoxText(QStringLiteral("[") + text + QStringLiteral("]"));
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("vorher"));
    select(1, text.size());
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // during the whole command.
    trigger(entry.toLatin1().constData());
    QCOMPARE(box()->Text(), QStringLiteral("[") + converted + QStringLiteral("]"));
    QCOMPARE(box()->SelLength(), 0);
    // The caret stands behind the converted text, for "hallo welt" at 1 + 10 = 11. The size is
    // taken from the converted text, as a change of case can alter the length.
    QCOMPARE(box()->SelStart(), 1 + converted.size());
    // The command leaves the clipboard empty: even the "vorher" put there by another program is
    // gone.
    QVERIFY(m_fixture.clipboard.text().isEmpty());
}

void FormatCommandsTest::fontOnMixedSelectionDoesNothing()
{
    // A marker: fontCancelStoresThePreset shows that the command stores its preset even on Cancel,
    // so an unchanged name here means that it ended before that.
    SettingsTable::setFontName(QStringLiteral("Vorher"));
    box()->setSelRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0 eins \\f1 zwei}"));
    // Nine characters cover "eins zwei" and with it both fonts, so there is no single font to
    // offer.
    select(0, 9);
    int asked = 0;
    m_main->formatCommands()->setFontChooser([&](const FormatCommands::FontChoice &) -> std::optional<FormatCommands::FontChoice> {
        ++asked;
        return std::nullopt;
    });
    trigger("mnuFormatFont");
    QCOMPARE(asked, 0);
    QCOMPARE(SettingsTable::fontName(), QStringLiteral("Vorher"));
}

void FormatCommandsTest::fontCancelStoresThePreset()
{
    // \fs counts in half points, so \fs28 is the 14 points expected below.
    box()->setSelRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs28\\b dick}"));
    select(0, 4);
    QFont offered;
    m_main->formatCommands()->setFontChooser([&](const FormatCommands::FontChoice &preset) -> std::optional<FormatCommands::FontChoice> {
        offered = preset.font;
        return std::nullopt;
    });
    trigger("mnuFormatFont");
    QCOMPARE(offered.family(), QStringLiteral("Courier New"));
    QCOMPARE(offered.pointSizeF(), 14.0);
    QVERIFY(offered.bold());
    // Nothing was chosen, yet the settings now hold the font of the selection that was offered.
    QCOMPARE(SettingsTable::fontName(), QStringLiteral("Courier New"));
    QCOMPARE(SettingsTable::fontSize().value_or(0), 14.0);
    QVERIFY(SettingsTable::fontBold());
}

void FormatCommandsTest::fontAcceptedApplies()
{
    setBoxText(QStringLiteral("eins zwei"));
    select(5, 4);
    m_main->formatCommands()->setFontChooser([](const FormatCommands::FontChoice &preset) -> std::optional<FormatCommands::FontChoice> {
        // Starting from the preset keeps the fields that are not set here, such as the colour, as
        // they were offered.
        FormatCommands::FontChoice chosen = preset;
        chosen.font.setFamily(QStringLiteral("DejaVu Serif"));
        chosen.font.setPointSizeF(20);
        chosen.font.setItalic(true);
        chosen.font.setBold(false);
        return chosen;
    });
    trigger("mnuFormatFont");
    QTextCursor at(box()->document());
    // Offset 7 reads the "w" of "zwei", which was selected; offset 2 further down reads the "i" of
    // "eins", which was not and must stay upright.
    at.setPosition(box()->positionFromOffset(7));
    QCOMPARE(at.charFormat().fontPointSize(), 20.0);
    QVERIFY(at.charFormat().fontItalic());
    at.setPosition(box()->positionFromOffset(2));
    QVERIFY(!at.charFormat().fontItalic());
    // After an accepted choice the settings hold the chosen font, not the preset.
    QCOMPARE(SettingsTable::fontName(), QStringLiteral("DejaVu Serif"));
    QVERIFY(!SettingsTable::fontBold());
}

void FormatCommandsTest::fontDialogOffersAndAppliesTheColour()
{
    box()->setSelRTF(QStringLiteral("{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}schwarz \\cf1 rot\\cf0  schwarz}"));
    QColor offered;
    // The chooser captures this by reference, so a later assignment changes its next answer
    // without a new chooser being set.
    QColor answer = Qt::blue;
    m_main->formatCommands()->setFontChooser(
        [&](const FormatCommands::FontChoice &preset) -> std::optional<FormatCommands::FontChoice> {
            offered = preset.colour;
            return FormatCommands::FontChoice{preset.font, answer};
        });
    // Gives the brush of the character at the offset itself; the + 1 is needed because charFormat
    // looks at the character before the cursor. A brush is returned, not a colour, because
    // Qt::NoBrush tells text without a colour of its own from text coloured like the box.
    auto colourAt = [this](int offset) {
        QTextCursor at(box()->document());
        at.setPosition(box()->positionFromOffset(offset + 1));
        return at.charFormat().foreground();
    };

    // "schwarz " takes offsets 0 to 7, so the red word starts at 8.
    select(8, 3);   // "rot"
    trigger("mnuFormatFont");
    QCOMPARE(offered, QColor(200, 0, 0));
    QCOMPARE(colourAt(9).color(), QColor(Qt::blue));
    // The black word beside the selection must not have been given a colour.
    QCOMPARE(colourAt(1).style(), Qt::NoBrush);

    // Text without a colour of its own is offered the box's, and keeps
    // following the box when the user leaves the colour as it was.
    select(0, 7);
    answer = box()->palette().color(QPalette::Text);
    trigger("mnuFormatFont");
    QCOMPARE(offered, answer);
    QCOMPARE(colourAt(1).style(), Qt::NoBrush);
    // Only a colour other than the offered one is written into the text.
    answer = Qt::darkGreen;
    trigger("mnuFormatFont");
    QCOMPARE(colourAt(1).color(), QColor(Qt::darkGreen));
}

void FormatCommandsTest::fontDialogHoldsItsPreset()
{
    QFont preset(QStringLiteral("DejaVu Serif"));
    preset.setPointSizeF(15);
    preset.setItalic(true);
    // The dialog is never shown here: font and colour have to be readable as soon as it is built.
    FontColourDialog dialog(preset, QColor(10, 20, 30), m_main);
    QCOMPARE(dialog.selectedFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(dialog.selectedFont().pointSizeF(), 15.0);
    QVERIFY(dialog.selectedFont().italic());
    QCOMPARE(dialog.selectedColour(), QColor(10, 20, 30));
    dialog.setColour(Qt::red);
    QCOMPARE(dialog.selectedColour(), QColor(Qt::red));
    QCOMPARE(dialog.colourButton()->accessibleName(), QStringLiteral("Farbe"));
    // Face, style and size: each list and the box over it share a name of
    // their own.
    QStringList boxes;
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        boxes << edit->accessibleName();
    // A set, so two lists with the same name would bring the size below 3.
    QSet<QString> lists;
    for (QListView *list : dialog.findChildren<QListView *>()) {
        QVERIFY(!list->accessibleName().isEmpty());
        // Exactly one input box may bear the list's name; with none or two of them the pair would
        // be unclear.
        QVERIFY2(boxes.count(list->accessibleName()) == 1, qPrintable(list->accessibleName()));
        lists << list->accessibleName();
    }
    QCOMPARE(lists.size(), 3);
}

void FormatCommandsTest::fontDialogEndsAsAWholeByItsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("applies");
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter takes the choice") << int(Qt::Key_Return) << true;
}

// The desktop's own dialog, as the user meets it: Escape or Enter in its
// boxes ends the whole dialog, and a face the user left alone stays the
// selection's, even where the desktop shows a substitute for it.
void FormatCommandsTest::fontDialogEndsAsAWholeByItsKeys()
{
    QFETCH(int, key);
    QFETCH(bool, applies);
    // The marker has to be gone at the end in both rows, because Cancel stores the preset too.
    SettingsTable::setFontName(QStringLiteral("Vorher"));
    setBoxText(QString());
    box()->setSelRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs28\\b dick}"));
    select(0, 4);
    QPointer<QDialog> shown;
    bool sawDialog = false;
    bool stillOpen = false;
    // The command does not return while the modal dialog is open. The work on the dialog is
    // therefore queued beforehand and runs from the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        sawDialog = true;
        // The size box, where a user types a size and ends with a key.
        QLineEdit *size = nullptr;
        // The size box is recognised by its content: \fs28 in the text above makes it show 14.
        for (QLineEdit *edit : shown->findChildren<QLineEdit *>())
            if (edit->text() == QLatin1String("14"))
                size = edit;
        QVERIFY(size);
        // Only the Enter row types a new size, so the Escape row must end with the old one.
        if (applies) {
            size->selectAll();
            QTest::keyClicks(size, QStringLiteral("20"));
        }
        QTest::keyClick(size, Qt::Key(key));
        // Ended, the dialog is hidden at once; one left open is closed
        // here, so that the command can end.
        if (shown->isVisible()) {
            stillOpen = true;
            shown->reject();
        }
    });
    trigger("mnuFormatFont");
    QVERIFY(sawDialog);
    QVERIFY(!stillOpen);
    QCOMPARE(SettingsTable::fontName(), QStringLiteral("Courier New"));
    // The Enter row stores the typed 20. The Escape row stores the 14 of the selection, as a
    // cancelled choice still leaves its preset in the settings.
    QCOMPARE(SettingsTable::fontSize().value_or(0), applies ? 20.0 : 14.0);
    QVERIFY(SettingsTable::fontBold());
    QTextCursor at(box()->document());
    // Besides the settings, the text itself is checked, at the "i" of "dick": its family must be
    // the one from the rich text in both rows.
    at.setPosition(box()->positionFromOffset(2));
    const QFont font = at.charFormat().font();
    QCOMPARE(font.family(), QStringLiteral("Courier New"));
    QCOMPARE(font.pointSizeF(), applies ? 20.0 : 14.0);
}

void FormatCommandsTest::bulletToggle()
{
    setBoxText(QStringLiteral("eins\nzwei\ndrei"));
    // "eins" and its line break take 4 + 2 = 6 characters. Nothing is selected, so the command
    // works on the caret's paragraph.
    select(6, 0);   // "zwei" alone gets a bullet
    trigger("mnuFormatBullets");
    QTextDocument *doc = box()->document();
    QVERIFY(!doc->findBlockByNumber(0).textList());
    QVERIFY(doc->findBlockByNumber(1).textList());

    // One of the three paragraphs already has a bullet. The command must not turn it off but bring
    // the others up to it.
    select(0, box()->TextLength());   // mixed: all get bullets
    trigger("mnuFormatBullets");
    for (int i = 0; i < 3; ++i)
        QVERIFY2(doc->findBlockByNumber(i).textList(), qPrintable(QString::number(i)));

    trigger("mnuFormatBullets");      // all bulleted: all off, no indent left
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!doc->findBlockByNumber(i).textList());
        QCOMPARE(doc->findBlockByNumber(i).blockFormat().indent(), 0);
    }
    // Bullets are paragraph formatting, so neither signs nor tabs for them appear in the text.
    QCOMPARE(box()->Text(), QStringLiteral("eins\r\nzwei\r\ndrei"));
}

void FormatCommandsTest::scriptOffsets()
{
    setBoxText(QStringLiteral("H2O x2"));
    // Gives the offset of the character at this place; the + 1 puts the cursor behind it, where
    // charFormat reads it.
    auto offsetAt = [this](int offset) {
        QTextCursor at(box()->document());
        at.setPosition(box()->positionFromOffset(offset) + 1);
        return CharOffset::twips(at.charFormat());
    };
    select(1, 1);
    trigger("mnuFormatSubScript");
    select(5, 1);
    trigger("mnuFormatSuperScript");
    // In "H2O x2" the two digits stand at 1 and 5. A negative value lowers the character, a
    // positive one raises it, and the untouched "H" stays at 0.
    QCOMPARE(offsetAt(1), -55);
    QCOMPARE(offsetAt(5), 55);
    QCOMPARE(offsetAt(0), 0);

    // Both survive a trip through rich text, which keeps offsets in half
    // points (10 twips).
    select(0, box()->TextLength());
    const QString rtf = box()->SelRTF();
    setBoxText(QString());
    box()->setSelRTF(rtf);
    QCOMPARE(box()->Text(), QStringLiteral("H2O x2"));
    // 55 twips are 5.5 half points, which can only be kept as 5 or 6, so 50 or 60 twips come back.
    // That is the reason for the tolerance of 5.
    QVERIFY2(qAbs(offsetAt(1) + 55) <= 5, qPrintable(QString::number(offsetAt(1))));
    QVERIFY2(qAbs(offsetAt(5) - 55) <= 5, qPrintable(QString::number(offsetAt(5))));
    QCOMPARE(offsetAt(0), 0);

    select(5, 1);
    trigger("mnuFormatNoScript");
    // The same entry for both scripts sets the offset to 0 instead of moving the character back by
    // a step.
    QCOMPARE(offsetAt(5), 0);
}

void FormatCommandsTest::findDialogReplacesInTheActiveWindow()
{
    frmDocument *first = m_main->activeDocument();
    first->rtfText()->setText(QStringLiteral("alt im ersten"));
    // The new document becomes the active one, so select and the dialog work on the second box
    // from here on.
    frmDocument *second = m_main->mnuFileNew_Click();
    QVERIFY(second && second != first);
    second->rtfText()->setText(QStringLiteral("alt und alt"));
    // The selected word is what the find dialog is expected to offer as its search text.
    select(0, 3);

    trigger("mnuEditFind");
    frmFind *dialog = m_main->editCommands()->findDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("cboFind"))->currentText(), QStringLiteral("alt"));
    QStringList messages;
    // Takes the dialog's messages, so that they can be counted.
    dialog->setMessagePresenter([&](const QString &text) { messages << text; });
    // This click comes before a replacement is entered and leaves the text as it is: the two undos
    // below lead from "neu und neu" straight back to the first text.
    dialog->findChild<QPushButton *>(QStringLiteral("cmdReplace"))->click();
    dialog->findChild<QComboBox *>(QStringLiteral("cboReplace"))->setCurrentText(QStringLiteral("neu"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdReplaceAll"))->click();
    QCOMPARE(second->rtfText()->Text(), QStringLiteral("neu und neu"));
    // The first document holds the same word and must keep it.
    QCOMPARE(first->rtfText()->Text(), QStringLiteral("alt im ersten"));
    // Both replacements together are reported in a single message.
    QCOMPARE(messages.size(), 1);

    // One undo step per replacement, the last one first.
    m_main->Undocls()->Undo();
    QCOMPARE(second->rtfText()->Text(), QStringLiteral("neu und alt"));
    m_main->Undocls()->Undo();
    QCOMPARE(second->rtfText()->Text(), QStringLiteral("alt und alt"));
    m_main->Undocls()->Redo();
    QCOMPARE(second->rtfText()->Text(), QStringLiteral("neu und alt"));

    // A second Ctrl+F brings the loaded dialog to the front.
    trigger("mnuEditFind");
    QCOMPARE(m_main->editCommands()->findDialog(), dialog);
}

// Edits made through the menus, the toolbar or the context menu are undo
// steps of their own: Ctrl+Z takes them back, and the steps typed before
// them are still undone in their place. Upper case makes "ß" two letters.
void FormatCommandsTest::menuEditsAreUndoneInTheirPlace_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("edited");
    // The selection is "straße", 6 of the 7 characters. The edited text has 8, so undo has to take
    // out more characters than it puts back.
    QTest::newRow("upper case") << "mnuFormatCSUpper" << 0 << 7 << "STRASSE.";
    QTest::newRow("word case") << "mnuFormatCSSC" << 0 << 7 << "Straße.";
    // Takes out "tra", the offsets 1 to 3, from the middle of the typed word.
    QTest::newRow("cut") << "mnuEditCut" << 1 << 3 << "sße.";
    // "Weiße S" replaces the selected "s", so undo has to remove the pasted text and also restore
    // the letter.
    QTest::newRow("paste") << "mnuEditPaste" << 0 << 1 << "Weiße Straße.";
}

void FormatCommandsTest::menuEditsAreUndoneInTheirPlace()
{
    QFETCH(QString, entry);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, edited);
    // A new document, so that the only steps before the menu edit are the typed ones.
    QVERIFY(m_main->mnuFileNew_Click());
    box()->setFocus();
    QTest::keyClicks(box(), QStringLiteral("straße."));
    // Filled in every row, though only the paste row uses it.
    m_fixture.clipboard.copyFromOtherProgram(QStringLiteral("Weiße S"));
    select(selStart, selLength);
    trigger(entry.toLatin1().constData());
    QCOMPARE(box()->Text(), edited);

    m_main->Undocls()->Undo();
    QCOMPARE(box()->Text(), QStringLiteral("straße."));
    // The typed text is more than one step: the second undo takes back the full stop alone and
    // leaves the word.
    m_main->Undocls()->Undo();
    QCOMPARE(box()->Text(), QStringLiteral("straße"));
    // One redo brings back the full stop and the other the menu edit, in the order in which they
    // were made.
    m_main->Undocls()->Redo();
    m_main->Undocls()->Redo();
    QCOMPARE(box()->Text(), edited);
}

void FormatCommandsTest::shortcutsReachTheCommandsFromTheBox()
{
    // Typed in the text box, as the user does: the box must leave the
    // menus' shortcuts to them.
    setBoxText(QStringLiteral("hallo welt"));
    m_main->activateWindow();
    box()->setFocus();
    QTRY_VERIFY(box()->hasFocus());
    select(0, 5);
    // Ctrl+U, Ctrl+J and Ctrl+L stand for upper case, word case and lower case. Each expected text
    // differs from the one before, so a key without effect would be noticed.
    QTest::keyClick(box(), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(box()->Text(), QStringLiteral("HALLO welt"));
    // A change of case drops the selection, so it has to be made again before each such key.
    select(0, box()->TextLength());
    QTest::keyClick(box(), Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(box()->Text(), QStringLiteral("Hallo Welt"));
    select(0, box()->TextLength());
    QTest::keyClick(box(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(box()->Text(), QStringLiteral("hallo welt"));
    // Ctrl+L has left only the caret, which is enough for the bullet command to work on its
    // paragraph.
    QTest::keyClick(box(), Qt::Key_B, Qt::ControlModifier);
    QVERIFY(box()->document()->firstBlock().textList());
    QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(m_main->editCommands()->findDialog());
}

QTEST_MAIN(FormatCommandsTest)
#include "tst_format_commands.moc"
