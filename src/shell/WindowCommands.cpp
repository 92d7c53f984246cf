/*
 * Carries out the window menu's entries on the MDI area and keeps the menu's list of open windows.
 * connectActions ties the fixed entries to their handlers and the menu's opening to
 * updateWindowList, so the list is rebuilt at each opening and not in between. Both tile commands
 * share tileWindows and differ only in the layout function passed.
 */
#include "WindowCommands.h"

#include "MainActions.h"
#include "WindowArrangement.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

WindowCommands::WindowCommands(std::function<void()> newWindow, QMdiArea *area, QObject *parent)
    : QObject(parent)
    , m_newWindow(std::move(newWindow))
    , m_area(area)
{
}

void WindowCommands::connectActions(MainActions &actions, QMenu *windowMenu)
{
    auto on = [this, &actions](const char *name, void (WindowCommands::*handler)()) {
        connect(actions.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuWindowNewWindow", &WindowCommands::mnuWindowNewWindow_Click);
    on("mnuWindowCascade", &WindowCommands::mnuWindowCascade_Click);
    on("mnuWindowTileHorizontal", &WindowCommands::mnuWindowTileHorizontal_Click);
    on("mnuWindowTileVertical", &WindowCommands::mnuWindowTileVertical_Click);
    on("mnuWindowArrangeIcons", &WindowCommands::mnuWindowArrangeIcons_Click);
    m_menu = windowMenu;
    connect(windowMenu, &QMenu::aboutToShow, this, &WindowCommands::updateWindowList);
}

void WindowCommands::mnuWindowNewWindow_Click()
{
    if (m_newWindow)
        m_newWindow();
}

void WindowCommands::mnuWindowCascade_Click()
{
    if (m_area)
        m_area->cascadeSubWindows();
}

void WindowCommands::mnuWindowTileHorizontal_Click()
{
    tileWindows(&WindowArrangement::tileHorizontally);
}

void WindowCommands::mnuWindowTileVertical_Click()
{
    tileWindows(&WindowArrangement::tileVertically);
}

// Tiles the shown, not minimised windows into the places layout gives for
// the area and their count.
void WindowCommands::tileWindows(QList<QRect> (*layout)(const QRect &, int))
{
    if (!m_area)
        return;
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_area->subWindowList())
        if (!sub->isMinimized() && !sub->isHidden())
            windows.append(sub);
    // Subwindows lie in the viewport, so its rectangle has the coordinates setGeometry expects.
    // layout must return at least one place per window, as both lists share the index.
    const QList<QRect> places = layout(m_area->viewport()->rect(), windows.size());
    for (int i = 0; i < windows.size(); ++i) {
        // A maximised window has to leave that state before it can keep a tile's geometry.
        windows[i]->showNormal();
        windows[i]->setGeometry(places[i]);
    }
}

void WindowCommands::mnuWindowArrangeIcons_Click()
{
    if (!m_area)
        return;
    // Filled in step, so that place i belongs to icon i.
    QList<QMdiSubWindow *> icons;
    QList<QSize> sizes;
    for (QMdiSubWindow *sub : m_area->subWindowList())
        if (sub->isMinimized()) {
            icons.append(sub);
            sizes.append(sub->size());
        }
    const QList<QPoint> places = WindowArrangement::arrangeIcons(m_area->viewport()->rect(), sizes);
    for (int i = 0; i < icons.size(); ++i)
        icons[i]->move(places[i]);
}

void WindowCommands::updateWindowList()
{
    if (!m_menu || !m_area)
        return;
    // Both pointers turn null when their objects go, so a first opening deletes nothing. Deleted
    // actions also leave the menu, which keeps old entries from piling up.
    delete m_windowListSeparator;
    delete m_windowListGroup; // with its entries
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListSeparator = m_menu->addSeparator();
    m_windowListGroup = new QActionGroup(this);
    int number = 0;
    for (QMdiSubWindow *sub : windows) {
        ++number;
        const QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // The caption goes in last, so a "%1" in a title stays as it is. A first window titled
        // Brief gives "&1 Brief".
        auto *entry = new QAction(QStringLiteral("&%1 %2").arg(number).arg(caption), m_windowListGroup);
        entry->setObjectName(QStringLiteral("mnuWindowList%1").arg(number));
        entry->setCheckable(true);
        entry->setChecked(sub == m_area->currentSubWindow());
        // The window may close before the list is next rebuilt; target is then null and the entry
        // does nothing.
        connect(entry, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
            if (target && m_area)
                m_area->setActiveSubWindow(target);
        });
        m_menu->addAction(entry);
    }
}
