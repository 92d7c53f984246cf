#pragma once

#include <QAccessible>

class QObject;

// While one lives, the text selection and caret events of its object are
// held back from assistive tools; every other event passes on unchanged.
// A reading highlights each word as the box's selection: a screen reader
// told of every one would speak each word again over the reading's voice.
// Gates nest and may cover several objects (scoped use).
class AccessibleTextGate
{
public:
    explicit AccessibleTextGate(QObject *object);
    ~AccessibleTextGate();
    AccessibleTextGate(const AccessibleTextGate &) = delete;
    AccessibleTextGate &operator=(const AccessibleTextGate &) = delete;

    // Tells assistive tools once of object's current selection and caret,
    // as a change of them would.
    static void announceSelection(QObject *object);

private:
    static void filter(QAccessibleEvent *event);

    QObject *m_object;
};
