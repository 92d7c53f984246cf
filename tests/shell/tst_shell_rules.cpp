/*
 * Tests two pieces of shell logic as plain functions from values to results, with no window
 * involved. MenuStateRule::apply() takes the document count, selection, clipboard, view and
 * reading state and returns the states of menu entries and toolbar buttons. WindowArrangement
 * computes rectangles for tiled windows and places for icons. Since nothing here needs an
 * application object, the program runs with the APPLESS main.
 */
#include "MenuStateRule.h"
#include "WindowArrangement.h"

#include <QtTest>

using Input = MenuStateRule::Input;

class TestShellRules : public QObject
{
    Q_OBJECT
private slots:
    void cutCopyPaste_data();
    void cutCopyPaste();
    void openEntriesFollowTheDocumentCount();
    void unreadableSelectionLeavesCutAndCopyAlone();
    void leavesOtherEntriesAlone();
    void viewReadingAndClipboardBox_data();
    void viewReadingAndClipboardBox();
    void tiling_data();
    void tiling();
    void iconsLineUpFromTheBottomLeft();
};

// No document / a document without, with a selection × a clipboard with
// text, an empty one, one holding a picture only (no text).
void TestShellRules::cutCopyPaste_data()
{
    QTest::addColumn<int>("documents");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("clipboardText");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("paste");

    // The rule gets nothing but the bool; the name only labels the row. Four situations times
    // three clipboards make twelve rows.
    const struct { const char *name; bool text; } clipboards[] = {
        {"text", true}, {"empty", false}, {"picture only", false}};
    for (const auto &clip : clipboards) {
        QTest::addRow("no document, clipboard %s", clip.name) << 0 << false << clip.text << false << false;
        // With no document open, a selection reported all the same must not enable Copy or Cut.
        QTest::addRow("no document but a stale selection, clipboard %s", clip.name)
            << 0 << true << clip.text << false << false;
        QTest::addRow("document without selection, clipboard %s", clip.name)
            << 1 << false << clip.text << false << clip.text;
        QTest::addRow("document with selection, clipboard %s", clip.name)
            << 2 << true << clip.text << true << clip.text;
    }
}

void TestShellRules::cutCopyPaste()
{
    QFETCH(int, documents);
    QFETCH(bool, selection);
    QFETCH(bool, clipboardText);
    QFETCH(bool, copy);
    QFETCH(bool, paste);

    Input input;
    input.documentCount = documents;
    input.hasSelection = selection;
    input.clipboardHasText = clipboardText;
    const auto result = MenuStateRule::apply(input);

    // stateOf() gives an optional, and an entry the rule does not decide has no value. Comparing
    // with optional(false) therefore demands that the entry be disabled explicitly, not merely
    // left out.
    for (const char *name : {"mnuEditCopy", "mnuEditCut", "mnuPopCopy", "mnuPopCut"})
        QCOMPARE(result.stateOf(QString::fromLatin1(name)), std::optional<bool>(copy));
    for (const char *name : {"mnuEditPaste", "mnuPopPaste"})
        QCOMPARE(result.stateOf(QString::fromLatin1(name)), std::optional<bool>(paste));
}

// These entries depend on whether at least one document is open, not on how many: 0 disables them,
// 1 and 30 enable them alike.
void TestShellRules::openEntriesFollowTheDocumentCount()
{
    const QStringList openEntries{
        "mnuFileSave", "mnuFileSaveAs", "mnuFileClose", "mnuFilePrint", "mnuEditSelectAll", "mnuEditFind",
        "mnuFormatFont", "mnuFormatChangeCase", "mnuFormatScript", "mnuWindowCascade", "mnuWindowTileHorizontal",
        "mnuWindowTileVertical", "mnuWindowArrangeIcons", "mnuInsert", "mnuWebsite", "mnuCtl", "mnuFormatBullets"};
    for (int count : {0, 1, 30}) {
        Input input;
        input.documentCount = count;
        // Set explicitly, because an unset selection stands for one that could not be read.
        input.hasSelection = false;
        const auto result = MenuStateRule::apply(input);
        for (const QString &name : openEntries)
            QVERIFY2(result.stateOf(name) == std::optional<bool>(count >= 1), qPrintable(name));
        QCOMPARE(result.toolbarButtons.size(), 6);
        for (const auto &[key, enabled] : result.toolbarButtons) {
            QVERIFY(MenuStateRule::toolbarKeys().contains(key));
            QCOMPARE(enabled, count >= 1);
        }
    }
}

// hasSelection stays unset here. Copy must then get no state at all, while Paste, which depends on
// the document and the clipboard, is still decided.
void TestShellRules::unreadableSelectionLeavesCutAndCopyAlone()
{
    Input input;
    input.documentCount = 1;
    input.clipboardHasText = true;
    const auto result = MenuStateRule::apply(input);
    QVERIFY(!result.stateOf(QStringLiteral("mnuEditCopy")).has_value());
    QCOMPARE(result.stateOf(QStringLiteral("mnuEditPaste")), std::optional<bool>(true));
}

// Entries outside the rule must come back without a value, so that applying the result does not
// touch them.
void TestShellRules::leavesOtherEntriesAlone()
{
    Input input;
    input.documentCount = 1;
    input.hasSelection = true;
    const auto result = MenuStateRule::apply(input);
    for (const char *name : {"mnuFileOpen", "mnuFileExit", "mnuHelp", "mnuHelphelp", "mnuCtlSpeak", "Popmenu"})
        QVERIFY2(!result.stateOf(QString::fromLatin1(name)).has_value(), name);
}

// The view, the reading and the clipboard box decide their entries on top
// of the document count, whatever order they were told in.
void TestShellRules::viewReadingAndClipboardBox_data()
{
    QTest::addColumn<int>("documents");
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("speaking");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("autoRead");
    QTest::newRow("text view, idle") << 1 << 1 << false << false << false;
    QTest::newRow("web view, speaking") << 1 << 2 << true << false << true;
    QTest::newRow("web view, paused") << 2 << 2 << true << true << false;
    QTest::newRow("no document, text view") << 0 << 1 << false << false << true;
}

// Combines the view with the document count. In the row "web view, speaking" one document is open,
// yet Save is off because of the view while Save As stays on.
void TestShellRules::viewReadingAndClipboardBox()
{
    QFETCH(int, documents);
    QFETCH(int, view);
    QFETCH(bool, speaking);
    QFETCH(bool, paused);
    QFETCH(bool, autoRead);
    Input input;
    input.documentCount = documents;
    input.view = view;
    input.speaking = speaking;
    input.paused = paused;
    input.autoReadClipboard = autoRead;
    const auto result = MenuStateRule::apply(input);
    // View 2 is the web view of the data rows; any other value counts as text here.
    const bool text = view != 2;
    for (const char *name : {"mnuEdit", "mnuFormat", "mnuWindow"})
        QVERIFY2(result.stateOf(QString::fromLatin1(name)) == std::optional<bool>(text), name);
    // Save and Insert need a document too; New never does.
    for (const char *name : {"mnuFileSave", "mnuInsert"})
        QVERIFY2(result.stateOf(QString::fromLatin1(name)) == std::optional<bool>(text && documents > 0), name);
    QCOMPARE(result.stateOf(QStringLiteral("mnuFileNew")), std::optional<bool>(true));
    QCOMPARE(result.stateOf(QStringLiteral("mnuFileSaveAs")), std::optional<bool>(documents > 0));
    // Pause and Stop follow speaking alone, so they stay enabled while the reading is paused.
    for (const char *name : {"mnuCtlPause", "mnuPopPause", "mnuCtlStop", "mnuPopStop", "mnuTrayPause", "mnuTrayStop"})
        QVERIFY2(result.stateOf(QString::fromLatin1(name)) == std::optional<bool>(speaking), name);
    QCOMPARE(result.stateOf(QStringLiteral("mnuTrayReadClipboard")), std::optional<bool>(!autoRead));
    // Exactly one of the two tray entries is shown at a time. The whole list is compared, so its
    // order and length matter as well.
    const QList<QPair<QString, bool>> shown{{QStringLiteral("mnuTrayPause"), !paused},
                                            {QStringLiteral("mnuTrayResume"), paused}};
    QCOMPARE(result.visibility, shown);
}

void TestShellRules::tiling_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("three, uneven") << 3;
    QTest::newRow("seven") << 7;
}

void TestShellRules::tiling()
{
    QFETCH(int, count);
    // The sizes do not divide evenly on purpose: 301 cannot be halved, and 200 split in three or
    // seven leaves a remainder. The offset of 10 and 20 shows whether the area's origin is
    // respected.
    const QRect area(10, 20, 301, 200);
    const auto stacked = WindowArrangement::tileHorizontally(area, count);
    const auto sideBySide = WindowArrangement::tileVertically(area, count);
    QCOMPARE(stacked.size(), count);
    QCOMPARE(sideBySide.size(), count);
    // Running edges: each tile has to begin exactly where the one before it ended, whatever share
    // of the remainder it got.
    int top = area.top();
    int left = area.left();
    for (int i = 0; i < count; ++i) {
        QCOMPARE(stacked[i].left(), area.left());
        QCOMPARE(stacked[i].width(), area.width());
        QCOMPARE(stacked[i].top(), top);
        top += stacked[i].height();
        QCOMPARE(sideBySide[i].top(), area.top());
        QCOMPARE(sideBySide[i].height(), area.height());
        QCOMPARE(sideBySide[i].left(), left);
        left += sideBySide[i].width();
    }
    // The tiles fill the area without gaps or overlaps.
    QCOMPARE(top, area.top() + area.height());
    QCOMPARE(left, area.left() + area.width());
    QVERIFY(WindowArrangement::tileHorizontally(area, 0).isEmpty());
}

void TestShellRules::iconsLineUpFromTheBottomLeft()
{
    const QRect area(0, 0, 250, 400);
    const QList<QSize> icons(3, QSize(100, 30));
    const auto places = WindowArrangement::arrangeIcons(area, icons);
    // Icons of 100 by 30 start at 400 - 30 = 370. Two fit into the width of 250; a third would end
    // at 300, so it begins the next row up at 370 - 30 = 340. The extra parentheses keep the macro
    // from splitting the list at its commas.
    QCOMPARE(places, (QList<QPoint>{{0, 370}, {100, 370}, {0, 340}}));
}

QTEST_APPLESS_MAIN(TestShellRules)
#include "tst_shell_rules.moc"
