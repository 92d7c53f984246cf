/*
 * Builds a column of check boxes and translates a change of one box into a new speak flag word. A
 * toggle leaves through boxToggled with the box's enum value, and the receiver passes that with
 * its current flags to flagsAfter. The flag word itself is not kept here, so the caller must store
 * each result.
 */
#include "SpeakFlagBoxes.h"

#include "SpeechTypes.h"
#include "Twips.h"

#include <QCheckBox>

SpeakFlagBoxes::SpeakFlagBoxes(QWidget *parent)
    : QGroupBox(QStringLiteral("Speak Flags"), parent)
{
    setObjectName(QStringLiteral("SpeakFlags"));
    setAccessibleName(title());
    // Both arrays are indexed by Box, so their order must match the enum.
    static const char *const names[BoxCount] = {
        "chkSpFlagAync", "chkSpFlagPurgeBeforeSpeak", "chkSpFlagIsFilename",
        "chkSpFlagIsXML", "chkSpFlagPersistXML", "chkSpFlagNLPSpeakPunc"};
    static const char *const captions[BoxCount] = {
        "FlagsAsync", "PurgeBeforeSpeak", "IsFilename", "IsXML", "PersistXML", "NLPSpeakPunc"};
    for (int i = 0; i < BoxCount; ++i) {
        auto *box = new QCheckBox(QString::fromLatin1(captions[i]), this);
        box->setObjectName(QString::fromLatin1(names[i]));
        box->setAccessibleName(box->text());
        // In twips, 270 per row: the sixth box starts at 240 + 270 * 5 = 1590 and ends at 1845.
        box->setGeometry(Twips::toPixels(120, 240 + 270 * i, 2200, 255));
        connect(box, &QCheckBox::toggled, this,
                [this, i](bool checked) { emit boxToggled(static_cast<Box>(i), checked); });
        m_boxes[i] = box;
    }
}

bool SpeakFlagBoxes::isChecked(Box which) const
{
    return m_boxes[which]->isChecked();
}

void SpeakFlagBoxes::setChecked(Box which, bool checked)
{
    // QCheckBox emits toggled only on a real change, so setting the state a box already has
    // recomputes no flags.
    m_boxes[which]->setChecked(checked);
}

qint32 SpeakFlagBoxes::SetFlagBit(int checked, qint32 flags, qint32 mask)
{
    return checked != 0 ? (flags | mask) : (flags & ~mask);
}

qint32 SpeakFlagBoxes::flagsAfter(qint32 flags, Box which, bool checked)
{
    switch (which) {
    case FlagsAsync:
        return SetFlagBit(checked, flags, SVSFlagsAsync);
    case PurgeBeforeSpeak:
        return SetFlagBit(checked, flags, SVSFPurgeBeforeSpeak);
    case IsFilename:
        return SetFlagBit(checked, flags, SVSFIsFilename);
    case IsXML:
        // XML and not-XML exclude each other: the box picks one of the two.
        if (checked)
            return (flags & ~SVSFIsNotXML) | SVSFIsXML;
        // Unchecking sets a bit too: 11 becomes 3 | 16 = 19.
        return (flags & ~SVSFIsXML) | SVSFIsNotXML;
    case PersistXML:
        return SetFlagBit(checked, flags, SVSFPersistXML);
    case NLPSpeakPunc:
        return SetFlagBit(checked, flags, SVSFNLPSpeakPunc);
    case BoxCount:
        break;
    }
    return flags;
}
