/*
 * Filters a list box's key presses, gathers quickly typed characters into a prefix and selects the
 * first entry that matches it. The filter is a child of the box and goes with it.
 */
#include "ComboPrefixSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

ComboPrefixSearch::ComboPrefixSearch(QComboBox *box)
    : QObject(box), m_box(box)
{
    box->installEventFilter(this);
}

bool ComboPrefixSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress || m_box->isEditable())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A pause longer than the system's typing interval starts a new prefix.
    if (!m_sinceLastKey.isValid() || m_sinceLastKey.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    if (m_typed.isEmpty() && text == QLatin1String(" "))
        return false;
    m_typed += text;
    m_sinceLastKey.start();
    const int match = m_box->findText(m_typed, Qt::MatchStartsWith);
    if (match >= 0)
        m_box->setCurrentIndex(match);
    // Taken even without a match, so that the box's own key search does not move the selection as
    // well.
    return true;
}
