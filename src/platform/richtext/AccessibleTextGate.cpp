#include "AccessibleTextGate.h"

#include <QAccessibleInterface>
#include <QList>

namespace {

QList<QObject *> g_gated;
// The handler that was there before the outermost gate: the test's
// recorder, or none, which means the platform's bridge.
QAccessible::UpdateHandler g_next = nullptr;

} // namespace

AccessibleTextGate::AccessibleTextGate(QObject *object) : m_object(object)
{
    if (g_gated.isEmpty())
        g_next = QAccessible::installUpdateHandler(&AccessibleTextGate::filter);
    g_gated.append(m_object);
}

AccessibleTextGate::~AccessibleTextGate()
{
    g_gated.removeOne(m_object);
    if (!g_gated.isEmpty())
        return;
    QAccessible::installUpdateHandler(g_next);
    g_next = nullptr;
}

void AccessibleTextGate::filter(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if ((type == QAccessible::TextSelectionChanged || type == QAccessible::TextCaretMoved)
        && g_gated.contains(event->object()))
        return;
    if (g_next) {
        g_next(event);
        return;
    }
    // Without a handler of its own Qt hands the event to the platform's
    // bridge: step aside for the one event. A table's model change is not
    // sent again: updateAccessibility has given it to the table already,
    // which would take it twice.
    if (type == QAccessible::TableModelChanged)
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&AccessibleTextGate::filter);
}

void AccessibleTextGate::announceSelection(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    QAccessibleTextInterface *text = iface ? iface->textInterface() : nullptr;
    if (!text)
        return;
    int start = 0;
    int end = 0;
    if (text->selectionCount() > 0)
        text->selection(0, &start, &end);
    else
        start = end = text->cursorPosition();
    QAccessibleTextSelectionEvent selection(object, start, end);
    QAccessible::updateAccessibility(&selection);
    QAccessibleTextCursorEvent caret(object, text->cursorPosition());
    QAccessible::updateAccessibility(&caret);
}
