#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

// The main window's fixed table of 30 document slots, numbered 1 to 30.
// Only the slot bookkeeping lives here; creating windows is the main window's.
class DocumentTable
{
public:
    static constexpr int SlotCount = 30;

    // The document window in a slot, or null (also for a slot out of range).
    QWidget *Documents(int slot) const;
    void setDocument(int slot, QWidget *window);

    bool DocumentSlotUsed(int slot) const;

    // Lowest free slot, marked used; -1 when all are taken (nothing changes then).
    qint16 FindFreeDocumentSlot();

    // Frees a slot whose window has really closed.
    void releaseSlot(int slot);

    // The slot holding window, or 0.
    int slotOf(const QWidget *window) const;

    static bool isValidSlot(int slot) { return slot >= 1 && slot <= SlotCount; }

    qint16 DocumentCount = 0;
    qint16 NewDocumentSlot = 0;

private:
    std::array<QPointer<QWidget>, SlotCount + 1> m_documents{};
    std::array<bool, SlotCount + 1> m_used{};
};
