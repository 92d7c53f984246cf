#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QAction;

// The one registry of the main window's actions: the menu bar's entries and
// menus, the tray menu's, the context menu's and the toolbar's buttons.
// Every action is addressed by its name (its objectName: "mnuFileSave",
// the toolbar's keys "Save", "Print"), never by its place in a menu or a
// bar. A name the registry lacks is a fault of the code that asks, reported
// through UnknownName: it stops a debug build and the tests.
class MainActions
{
public:
    // Registers action under its objectName; the registry does not own it.
    QAction *add(QAction *action);

    QAction *action(const QString &name) const;
    bool contains(const QString &name) const;
    // Every name, in the order the actions were added.
    const QStringList &names() const { return m_order; }

    void setEnabled(const QString &name, bool enabled);
    void setVisible(const QString &name, bool visible);

private:
    QHash<QString, QAction *> m_actions;
    QStringList m_order;
};
