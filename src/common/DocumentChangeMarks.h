#pragma once

#include <QString>
#include <array>

// The program-wide changed marks of the documents (DocumentChanged, indexed
// by slot 0..30, 0 never set) and the flag IgnoreNextChange that lets one
// change notification of any text box pass uncounted.
class DocumentChangeMarks
{
public:
    static constexpr int MarkCount = 31;

    bool DocumentChanged(int slot) const;
    void setDocumentChanged(int slot, bool changed);

    // A text box's change notification for the window whose Tag is tag:
    // marks the slot unless IgnoreNextChange is set; always clears the flag.
    // A Tag that is not a slot number from 0 to 30 marks nothing.
    void noteTextChange(const QString &tag);

    bool IgnoreNextChange = false;

private:
    static int slotFromTag(const QString &tag);
    std::array<bool, MarkCount> m_changed{};
};
