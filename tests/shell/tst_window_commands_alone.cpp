/*
 * Runs the Window menu's commands against a bare QMdiArea holding real subwindows. Each test hands
 * the area and a new-window callback to a WindowCommands, then triggers menu entries or calls the
 * click methods directly. Expected places come from WindowArrangement on the viewport's rectangle,
 * so the tests check which windows are moved and in what order, not the layout arithmetic. The
 * window list has to be read after the menu has announced its opening, as that is when it is
 * rebuilt.
 */
#include "MainActions.h"
#include "WindowArrangement.h"
#include "WindowCommands.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>

namespace {

// The Window menu's entries, registered as the main window registers them.
struct WindowMenu
{
    QMenu menu;
    MainActions actions;

    WindowMenu()
    {
        for (const char *name : {"mnuWindowNewWindow", "mnuWindowCascade", "mnuWindowTileHorizontal",
                                 "mnuWindowTileVertical", "mnuWindowArrangeIcons"}) {
            auto *entry = menu.addAction(QString::fromLatin1(name));
            // Set before add(), so the action already carries its name when it is registered.
            entry->setObjectName(QString::fromLatin1(name));
            actions.add(entry);
        }
    }
    // Emits the menu's signal by name, so the list is rebuilt without a popup appearing on screen.
    void open() { QVERIFY(QMetaObject::invokeMethod(&menu, "aboutToShow")); }
    // Picks the window entries by object name, which leaves out the fixed entries and the
    // separator. A checked entry gets " *" appended, as in "&2 Dokument 2 *".
    QStringList listed() const
    {
        QStringList entries;
        for (QAction *entry : menu.actions())
            if (entry->objectName().startsWith(QLatin1String("mnuWindowList")))
                entries << entry->text() + (entry->isChecked() ? QStringLiteral(" *") : QString());
        return entries;
    }
};

// The area takes ownership of the subwindow, and the subwindow of its content, so callers delete
// nothing.
QMdiSubWindow *addWindow(QMdiArea &area, const QString &caption)
{
    auto *content = new QWidget;
    content->setWindowTitle(caption);
    QMdiSubWindow *sub = area.addSubWindow(content);
    sub->resize(160, 120);
    sub->show();
    return sub;
}

} // namespace

// The Window menu's commands on an area of its own, without a main window.
class TestWindowCommandsAlone : public QObject
{
    Q_OBJECT
private slots:
    // Tiling places the shown windows that are not minimised, a maximised
    // one included; a minimised or hidden one stays as it is.
    void tilingLeavesMinimisedAndHiddenWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("horizontally") << "mnuWindowTileHorizontal";
        QTest::newRow("vertically") << "mnuWindowTileVertical";
    }
    void tilingLeavesMinimisedAndHiddenWindows()
    {
        QFETCH(QString, entry);
        QMdiArea area;
        area.resize(640, 480);
        area.show();
        QMdiSubWindow *first = addWindow(area, QStringLiteral("eins"));
        QMdiSubWindow *icon = addWindow(area, QStringLiteral("zwei"));
        QMdiSubWindow *hidden = addWindow(area, QStringLiteral("drei"));
        QMdiSubWindow *big = addWindow(area, QStringLiteral("vier"));
        icon->showMinimized();
        hidden->hide();
        big->showMaximized();
        // Taken after minimising and before tiling, so the later comparison shows whether tiling
        // moved the icon.
        const QRect iconPlace = icon->geometry();
        WindowMenu menu;
        WindowCommands commands({}, &area);
        commands.connectActions(menu.actions, &menu.menu);

        menu.actions.action(entry)->trigger();

        const auto layout = entry.endsWith(QLatin1String("Horizontal")) ? &WindowArrangement::tileHorizontally
                                                                        : &WindowArrangement::tileVertically;
        // Of four windows one is minimised and one hidden, which leaves 2 places: the first for
        // "eins", the second for "vier", in order of creation.
        const QList<QRect> places = layout(area.viewport()->rect(), 2);
        QCOMPARE(first->geometry(), places.at(0));
        QCOMPARE(big->geometry(), places.at(1));
        QVERIFY(!big->isMaximized());
        QVERIFY(icon->isMinimized());
        QCOMPARE(icon->geometry(), iconPlace);
        QVERIFY(hidden->isHidden());
    }

    // Arranging moves the minimised windows only.
    void arrangingMovesTheIconsOnly()
    {
        QMdiArea area;
        area.resize(640, 480);
        area.show();
        QMdiSubWindow *open = addWindow(area, QStringLiteral("offen"));
        open->move(30, 40);
        QMdiSubWindow *icon = addWindow(area, QStringLiteral("klein"));
        icon->showMinimized();
        // Moved by hand first, so that its final position comes from the command and not from
        // where minimising left it.
        icon->move(300, 10);
        WindowCommands commands({}, &area);

        commands.mnuWindowArrangeIcons_Click();

        QCOMPARE(icon->pos(), WindowArrangement::arrangeIcons(area.viewport()->rect(), {icon->size()}).at(0));
        QCOMPARE(open->pos(), QPoint(30, 40));
    }

    // The list below the entries names each window by its document's
    // caption, the current one checked; it is made anew each time the menu
    // opens, and picking an entry brings its window to the front.
    void theWindowList()
    {
        QMdiArea area;
        area.resize(640, 480);
        area.show();
        WindowMenu menu;
        int newWindows = 0;
        WindowCommands commands([&] { ++newWindows; }, &area);
        commands.connectActions(menu.actions, &menu.menu);
        // Counted after connecting and before any window exists; later sizes and indexes build on
        // it.
        const int entries = menu.menu.actions().size();

        menu.open();
        QCOMPARE(menu.menu.actions().size(), entries);   // no windows: no separator either

        QMdiSubWindow *first = addWindow(area, QStringLiteral("brief.txt"));
        QMdiSubWindow *second = addWindow(area, QStringLiteral("Dokument 2"));
        area.setActiveSubWindow(second);
        menu.open();
        // Opened a second time to show that the old list is replaced, not added to.
        menu.open();
        QCOMPARE(menu.listed(), (QStringList{"&1 brief.txt", "&2 Dokument 2 *"}));
        // One separator and two windows make the 3.
        QCOMPARE(menu.menu.actions().size(), entries + 3);

        // Index entries is the separator, so entries + 1 is "brief.txt".
        menu.menu.actions().at(entries + 1)->trigger();
        QCOMPARE(area.activeSubWindow(), first);

        delete second;
        menu.open();
        QCOMPARE(menu.listed(), (QStringList{"&1 brief.txt *"}));

        menu.actions.action(QStringLiteral("mnuWindowNewWindow"))->trigger();
        QCOMPARE(newWindows, 1);
    }

    // Without an area every command does nothing.
    void withoutAnAreaNothingHappens()
    {
        // On the heap, so that it can be destroyed while the commands still exist. Nothing is
        // compared: the test passes if the five calls return.
        auto *area = new QMdiArea;
        WindowCommands commands({}, area);
        delete area;
        commands.mnuWindowNewWindow_Click();
        commands.mnuWindowCascade_Click();
        commands.mnuWindowTileHorizontal_Click();
        commands.mnuWindowTileVertical_Click();
        commands.mnuWindowArrangeIcons_Click();
    }
};

QTEST_MAIN(TestWindowCommandsAlone)
#include "tst_window_commands_alone.moc"
