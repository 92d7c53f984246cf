/*
 * Keeps a hash for lookup by name beside a list for the order of adding. Both setters look their
 * action up through action(), so an unknown name is reported there and the setter changes nothing.
 */
#include "MainActions.h"

#include "UnknownName.h"

#include <QAction>

QAction *MainActions::add(QAction *action)
{
    // The name is read once, here: renaming the action later does not change its key.
    const QString name = action->objectName();
    Q_ASSERT_X(!name.isEmpty() && !m_actions.contains(name), "MainActions::add", qPrintable(name));
    m_actions.insert(name, action);
    m_order.append(name);
    return action;
}

QAction *MainActions::action(const QString &name) const
{
    QAction *found = m_actions.value(name);
    if (!found)
        UnknownName::report("MainActions", name);
    return found;
}

bool MainActions::contains(const QString &name) const
{
    return m_actions.contains(name);
}

void MainActions::setEnabled(const QString &name, bool enabled)
{
    if (QAction *a = action(name))
        a->setEnabled(enabled);
}

void MainActions::setVisible(const QString &name, bool visible)
{
    if (QAction *a = action(name))
        a->setVisible(visible);
}
