#pragma once

#include <QHash>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
struct QMetaObject;

// The main window's menu tree: the menu bar's menus, the hidden top-level
// menus "&Einfügen" and Popmenu (the tray menu) and the text box's context
// menu mnuPopUp. Every menu and entry carries its name as objectName; a
// menu's own action (the one that shows it in its parent) carries the
// menu's name too, so states are set by name alike for menus and entries.
//
// Entries whose command is not part of the program yet stay disabled
// whatever the menu state asks for: setEnabled() consults isAvailable().
class MainMenus
{
public:
    // documentWindow is the type of the document windows; the entries that
    // call a document window's operation by name are available only while
    // that type has the operation.
    MainMenus(QMainWindow *window, const QMetaObject &documentWindow);

    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QMenuBar *menuBar() const { return m_menuBar; }

    // Sets an entry's or a menu's enabled state; an unavailable entry stays
    // disabled. Unknown names are ignored.
    void setEnabled(const QString &name, bool enabled);
    void setVisible(const QString &name, bool visible);

    bool isAvailable(const QString &name) const;

    // The document window operation an entry calls by name ("SpeakBtn_Click"),
    // or null for an entry handled otherwise.
    static const char *operationFor(const QString &name);

    // The entries without a handler yet.
    static const QStringList &notYetAvailable();

    // Every entry name (separators and the window list excluded).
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
    void applyAvailability();

    QMainWindow *m_window;
    QMenuBar *m_menuBar;
    const QMetaObject &m_documentWindow;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QStringList m_entryOrder;
};
