#pragma once

#include <QGroupBox>

class QCheckBox;

// The hidden "Speak Flags" panel: one check box per speak flag the window
// passes to its voice. Only the program changes them; the reading
// controller recomputes its flags whenever one changes.
class SpeakFlagBoxes : public QGroupBox
{
    Q_OBJECT
public:
    enum Box { FlagsAsync, PurgeBeforeSpeak, IsFilename, IsXML, PersistXML, NLPSpeakPunc, BoxCount };

    explicit SpeakFlagBoxes(QWidget *parent = nullptr);

    QCheckBox *box(Box which) const { return m_boxes[which]; }
    bool isChecked(Box which) const;
    void setChecked(Box which, bool checked);

    // The flags after a box changed to checked or unchecked.
    static qint32 flagsAfter(qint32 flags, Box which, bool checked);
    // flags with mask set where checked is non-zero, cleared otherwise.
    static qint32 SetFlagBit(int checked, qint32 flags, qint32 mask);

signals:
    void boxToggled(SpeakFlagBoxes::Box which, bool checked);

private:
    QCheckBox *m_boxes[BoxCount] = {};
};
