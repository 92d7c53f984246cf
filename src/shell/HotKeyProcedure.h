#pragma once

#include "WindowProcedureChain.h"

#include <QObject>
#include <functional>

// The main window's hot-key window procedure: it takes the hot-key message
// out of the chain and turns the hot key's id into a reading command on the
// active document window; every other message goes on to the procedure
// that was installed before it (the tray's).
class HotKeyProcedure : public QObject
{
    Q_OBJECT
public:
    // The main window's active document window; null when there is none.
    using ActiveDocument = std::function<QObject *()>;

    HotKeyProcedure(WindowProcedureChain &window, ActiveDocument activeDocument,
                    QObject *parent = nullptr);

    // Puts HotKeyWindowProc in front of the chain, keeping the procedure
    // installed before it.
    void install();
    const WindowProc &savedProcedure() const { return m_saved; }

    qintptr HotKeyWindowProc(QWidget *window, quint32 message, quintptr wParam, qintptr lParam);

    // Lets pending events run once (a clipboard tick waiting in the queue
    // comes first), then 0 -> "ReadClipbdBtn_Click", 1 -> "StopBtn_Click",
    // 3 -> "PreviousSentence", 4 -> "NextSentence", any other id ->
    // "PauseBtn_Click" on the active document window.
    void DispatchHotKey(quint8 id);

private:
    WindowProcedureChain &m_window;
    ActiveDocument m_activeDocument;
    WindowProc m_saved;
};
