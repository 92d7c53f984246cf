#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;

// The main window's status bar sbStatusBar: five panels, numbered 1 to 5 as
// the program addresses them. Panel 1 is the message panel keyed "Text",
// panels 2 and 3 show the voice and the rate, 4 and 5 the current date and
// time in the system's locale.
class PanelStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;

    explicit PanelStatusBar(QWidget *parent = nullptr);

    void setPanelText(int index, const QString &text);
    QString panelText(int index) const;

    // The panel keyed "Text".
    void setStatusText(const QString &text) { setPanelText(1, text); }
    QString statusText() const { return panelText(1); }

private:
    void refreshClock();
    void tellScreenReaders(QLabel *panel, const QString &before);

    QLabel *m_panels[PanelCount] = {};
    QTimer *m_clock = nullptr;
};
