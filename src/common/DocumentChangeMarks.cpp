/*
 * Keeps one changed mark per slot and turns a window's tag into its slot number, with -1 for a tag
 * that names none.
 */
#include "DocumentChangeMarks.h"

bool DocumentChangeMarks::DocumentChanged(int slot) const
{
    return slot >= 0 && slot < MarkCount && m_changed[slot];
}

void DocumentChangeMarks::setDocumentChanged(int slot, bool changed)
{
    // Slot 0 can be read but not set, so it stays false.
    if (slot >= 1 && slot < MarkCount)
        m_changed[slot] = changed;
}

int DocumentChangeMarks::slotFromTag(const QString &tag)
{
    bool ok = false;
    const int slot = tag.trimmed().toInt(&ok);
    return ok && slot >= 0 && slot < MarkCount ? slot : -1;
}

void DocumentChangeMarks::noteTextChange(const QString &tag)
{
    const int slot = slotFromTag(tag);
    if (slot >= 0 && !DocumentChanged(slot) && !IgnoreNextChange)
        setDocumentChanged(slot, true);
    IgnoreNextChange = false;
}
