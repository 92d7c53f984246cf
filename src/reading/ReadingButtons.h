#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// The reading buttons of a document window (container Picture1). The
// buttons only show the state; ReadingController decides it.
class ReadingButtons : public QWidget
{
    Q_OBJECT
public:
    explicit ReadingButtons(QWidget *parent = nullptr);

    QPushButton *SpeakBtn() const { return m_speak; }
    QPushButton *StopBtn() const { return m_stop; }
    QPushButton *PauseBtn() const { return m_pause; }
    QPushButton *PauseBtn1() const { return m_resume; }
    QPushButton *SkipBtn() const { return m_skip; }
    // Made on first use: a line edit lays its text out when it is made,
    // which waits for the font catalogue at start-up.
    QLineEdit *SkipTxtBox();

    // The window's share of showing a reading state.
    void showState(bool speaking, bool paused);

private:
    QPushButton *m_speak = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_resume = nullptr;
    QPushButton *m_skip = nullptr;
    QLineEdit *m_skipCount = nullptr;
};
