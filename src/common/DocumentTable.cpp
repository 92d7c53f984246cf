/*
 * Tracks for each slot whether it is taken and which window it holds. FindFreeDocumentSlot
 * reserves a number before any window is entered, so a used slot may still give null.
 */
#include "DocumentTable.h"

QWidget *DocumentTable::Documents(int slot) const
{
    return isValidSlot(slot) ? m_documents[slot].data() : nullptr;
}

void DocumentTable::setDocument(int slot, QWidget *window)
{
    // The QPointer turns null when the window is destroyed, but the slot stays used until
    // releaseSlot.
    if (isValidSlot(slot))
        m_documents[slot] = window;
}

bool DocumentTable::DocumentSlotUsed(int slot) const
{
    return isValidSlot(slot) && m_used[slot];
}

qint16 DocumentTable::FindFreeDocumentSlot()
{
    for (int slot = 1; slot <= SlotCount; ++slot) {
        if (!m_used[slot]) {
            m_used[slot] = true;
            return static_cast<qint16>(slot);
        }
    }
    return -1;
}

void DocumentTable::releaseSlot(int slot)
{
    if (!isValidSlot(slot))
        return;
    m_documents[slot] = nullptr;
    m_used[slot] = false;
}

int DocumentTable::slotOf(const QWidget *window) const
{
    // A null window would otherwise match the first empty slot.
    if (!window)
        return 0;
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (m_documents[slot] == window)
            return slot;
    return 0;
}
