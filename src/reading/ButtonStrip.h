#pragma once

#include <QWidget>

class QPushButton;

// The strip of wave-file, clipboard and docking buttons above the text
// (container Picture3).
class ButtonStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonStrip(QWidget *parent = nullptr);

    QPushButton *SpeaktofileBtn() const { return m_speakToFile; }
    QPushButton *Play() const { return m_play; }
    QPushButton *ReadClipbdBtn() const { return m_readClipboard; }
    QPushButton *Command4() const { return m_dock; }

private:
    QPushButton *m_speakToFile = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_readClipboard = nullptr;
    QPushButton *m_dock = nullptr;
};
