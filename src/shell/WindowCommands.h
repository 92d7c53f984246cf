#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class MainActions;
class QAction;
class QActionGroup;
class QMdiArea;
class QMenu;

// The "&Fenster" menu's commands: a new window, cascading, tiling and
// arranging the minimised windows, and the list of open document windows
// that the menu shows below its entries.
class WindowCommands : public QObject
{
    Q_OBJECT
public:
    // newWindow makes a new document window (File > New).
    WindowCommands(std::function<void()> newWindow, QMdiArea *area, QObject *parent = nullptr);

    // Connects the menu's entries, and fills the window list whenever the
    // menu opens.
    void connectActions(MainActions &actions, QMenu *windowMenu);

public slots:
    // Window > "&Neues Fenster": File > New.
    void mnuWindowNewWindow_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();

private:
    void tileWindows(QList<QRect> (*layout)(const QRect &, int));
    void updateWindowList();

    std::function<void()> m_newWindow;
    QPointer<QMdiArea> m_area;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_windowListSeparator;
    QPointer<QActionGroup> m_windowListGroup;
};
