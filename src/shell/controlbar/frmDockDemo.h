#pragma once

#include "DockingWindow.h"
#include "Skin.h"
#include "WindowSystem.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QMouseEvent;
class QPushButton;
class QScrollBar;
class clsDockingHandler;

// The compact control bar: a thin window kept above all others that stands
// in for the main window while the user works elsewhere. Its buttons send
// the reading and wave commands, by name, to the main window's active
// document window; "Hauptfenster" brings the main window back. Dragging
// its background moves it, snapping to the edges of the work area.
class frmDockDemo : public QWidget, public DockingWindow
{
    Q_OBJECT
public:
    // The main window's active document window; null when there is none.
    using ActiveDocument = std::function<QObject *()>;
    // Whether the bar may hide when minimised: only while something (the
    // tray icon) can bring the program back.
    using MayHide = std::function<bool()>;

    // Builds the bar and runs its load handling; it is shown by the caller.
    frmDockDemo(QWidget *mainWindow, ActiveDocument activeDocument, MayHide mayHide = {},
                QWidget *parent = nullptr);
    ~frmDockDemo() override;

    // Made on first use.
    clsDockingHandler *DockHandler();

    QPushButton *ReadClipbdBtn() const { return m_readClipbd; }
    QPushButton *StopBtn() const { return m_stop; }
    QPushButton *PauseBtn() const { return m_pause; }
    QPushButton *PauseBtn1() const { return m_resume; }
    QPushButton *SpeaktofileBtn() const { return m_speakToFile; }
    QPushButton *Play() const { return m_play; }
    QPushButton *Command4() const { return m_command4; }
    QScrollBar *hscrollSnapDistance() const { return m_snapScroll; }
    QLabel *lblSnapDistance() const { return m_snapLabel; }

    // The bar's share of showing a reading state.
    void showReadingState(bool speaking, bool paused);

    // The program's exit: the bar goes without bringing the main window
    // back.
    void unloadForExit();

    // DockingWindow
    QRect dockingFrame() const override;
    QRect dockingWorkArea() const override;
    void dockingPlace(const QRect &frame, bool onTop) override;

public slots:
    void ReadClipbdBtn_Click();
    void StopBtn_Click();
    void PauseBtn_Click();
    void PauseBtn1_Click();
    void SpeaktofileBtn_Click();
    void Play_Click();
    // "Hauptfenster".
    void Command4_Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // The resize handling: a minimised bar hides.
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    // The unload, however caused.
    void closeEvent(QCloseEvent *event) override;

private:
    void createButtons();
    void createSnapDistanceControls();
    void Form_Load();
    void hscrollSnapDistance_Change();
    void sendToDocument(const char *operation);
    void showMainWindow();
    // Asks the window manager for the top state again while it is missing,
    // checks more times after a show.
    void confirmOnTop(int checks);
    // The pointer inside the bar in twips, measured from where the bar
    // itself believes it is, so that a move the window manager has not yet
    // carried out does not count twice.
    QPointF pointerInTwips(const QMouseEvent *event) const;

    QPointer<QWidget> m_mainWindow;
    ActiveDocument m_activeDocument;
    MayHide m_mayHide;
    std::unique_ptr<clsDockingHandler> m_dockHandler;
    WindowSystem m_windowSystem;
    Skin m_skin;
    bool m_exiting = false;
    bool m_showingAnew = false;

    QPushButton *m_readClipbd = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_resume = nullptr;
    QPushButton *m_speakToFile = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_command4 = nullptr;
    QScrollBar *m_snapScroll = nullptr;
    QLabel *m_snapLabel = nullptr;
};
