#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class MainActions;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
struct QMetaObject;

// The main window's menu tree: the menu bar's menus, the hidden top-level
// menus "&Einfügen" and Popmenu (the tray menu) and the text box's context
// menu mnuPopUp, and the main toolbar's buttons. Every menu, entry and
// button carries its name as objectName and is registered under it in the
// window's MainActions; a menu's own action (the one that shows it in its
// parent) carries the menu's name too, so states are set by name alike for
// menus, entries and buttons.
//
// Entries whose command is not part of the program yet stay disabled
// whatever the menu state asks for: they are marked unavailable.
class MainMenus
{
public:
    // documentWindow is the type of the document windows; the entries that
    // call a document window's operation by name are available only while
    // that type has the operation.
    MainMenus(QMainWindow *window, MainActions &actions, const QMetaObject &documentWindow);

    // An unknown name fails as MainActions says.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QMenuBar *menuBar() const { return m_menuBar; }
    MainActions &actions() const { return m_actions; }

    // Sets an entry's or a menu's enabled state.
    void setEnabled(const QString &name, bool enabled);
    void setVisible(const QString &name, bool visible);

    // The main toolbar's buttons by their keys, left to right, separators
    // included. The actions exist from the start, so the menu state keeps
    // them; the toolbar shows them once their commands are there.
    static const QStringList &toolBarButtons();
    // The web toolbar's buttons by their keys, by position from 1: Back,
    // Forward, Stop, a separator, Refresh, Search.
    static const QStringList &webToolBarButtons();

    // The document window operation an entry calls by name ("SpeakBtn_Click"),
    // or null for an entry handled otherwise.
    static const char *operationFor(const QString &name);

    // Every menu and entry name (separators and the window list excluded).
    QStringList entryNames() const;

private:
    QMenu *addMenu(QMenu *parent, const char *name, const QString &caption);
    QMenu *addTopMenu(const char *name, const QString &caption);
    QAction *addEntry(QMenu *menu, const char *name, const QString &caption, const char *shortcut = nullptr);
    void addSeparator(QMenu *menu, const char *name = nullptr);

    void createFileMenu();
    void createControlMenu();
    void createEditMenu();
    void createFormatMenu();
    void createInsertMenu();
    void createWebsiteMenu();
    void createWindowMenu();
    void createHelpMenu();
    void createPopUpMenu();
    void createTrayMenu();
    void createToolBarButtons();
    void createWebToolBarButtons();

    QMainWindow *m_window;
    QMenuBar *m_menuBar;
    MainActions &m_actions;
    const QMetaObject &m_documentWindow;
    QHash<QString, QMenu *> m_menus;
    QStringList m_entryOrder;
};
