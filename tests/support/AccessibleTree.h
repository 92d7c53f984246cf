#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The accessibility tree of a window as a screen reader walks it: from the
// window's interface through its children, each one once.
namespace AccessibleTree {

// Every interface below root, root first, with its depth.
inline void walk(QAccessibleInterface *root, const std::function<void(QAccessibleInterface *, int)> &visit)
{
    QSet<QAccessible::Id> seen;
    std::function<void(QAccessibleInterface *, int)> step = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || !iface->isValid() || depth > 64)
            return;
        const QAccessible::Id id = QAccessible::uniqueId(iface);
        if (seen.contains(id))
            return;
        seen.insert(id);
        visit(iface, depth);
        for (int i = 0; i < iface->childCount(); ++i)
            step(iface->child(i), depth + 1);
    };
    step(root, 0);
}

inline void walk(QObject *root, const std::function<void(QAccessibleInterface *, int)> &visit)
{
    walk(QAccessible::queryAccessibleInterface(root), visit);
}

// The kinds of control a user operates or reads by name: buttons, boxes,
// lists, sliders, tabs, text boxes, menu entries, windows.
inline bool needsName(QAccessibleInterface *iface)
{
    switch (iface->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::ComboBox:
    case QAccessible::ListItem:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::EditableText:
    case QAccessible::MenuItem:
    case QAccessible::MenuBar:
    case QAccessible::PopupMenu:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ProgressBar:
    case QAccessible::Window:
    case QAccessible::Dialog:
        return true;
    case QAccessible::List: {
        // A combo box's popup list speaks as part of its box.
        QAccessibleInterface *parent = iface->parent();
        return !parent || parent->role() != QAccessible::ComboBox;
    }
    default:
        return false;
    }
}

inline QString roleName(QAccessible::Role role)
{
    return QString::number(int(role), 16);
}

// A readable line for one interface: role, object name, name, description.
inline QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    return QStringLiteral("role 0x%1 %2 \"%3\" [%4]%5")
        .arg(roleName(iface->role()),
             object ? (object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                      : object->objectName())
                    : QStringLiteral("-"),
             iface->text(QAccessible::Name), iface->text(QAccessible::Description),
             iface->state().invisible ? QStringLiteral(" hidden") : QString());
}

// The whole tree, one line per interface, indented by depth.
inline QString dump(QObject *root)
{
    QStringList lines;
    walk(root, [&](QAccessibleInterface *iface, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + describe(iface);
    });
    return lines.join(QLatin1Char('\n'));
}

// The controls below root that a screen reader could not call by a name,
// and those whose tool tip (the description the window shows) does not
// reach the reader. Empty when every control is named.
inline QStringList unnamedControls(QObject *root)
{
    QStringList faults;
    walk(root, [&](QAccessibleInterface *iface, int) {
        if (iface->role() == QAccessible::Separator)
            return;
        if (needsName(iface) && iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("no name: ") + describe(iface);
        auto *widget = qobject_cast<QWidget *>(iface->object());
        if (widget && !widget->toolTip().isEmpty() && iface->text(QAccessible::Description).isEmpty())
            faults << QStringLiteral("no description: ") + describe(iface);
    });
    return faults;
}

} // namespace AccessibleTree
