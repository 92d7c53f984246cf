#include "HotKeyProcedure.h"

#include "CommandsByName.h"

#include <QPointer>

HotKeyProcedure::HotKeyProcedure(WindowProcedureChain &window, ActiveDocument activeDocument,
                                 QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_activeDocument(std::move(activeDocument))
{
}

void HotKeyProcedure::install()
{
    // The chain may outlive this object during the main window's teardown;
    // a message arriving then goes straight to the saved procedure.
    auto saved = std::make_shared<WindowProc>();
    // The previous procedure is known only when SetWindowProc() returns, after the lambda is made.
    // Both share one holder, so the lambda sees the value filled in afterwards.
    QPointer<HotKeyProcedure> self(this);
    WindowProcedureChain *chain = &m_window;
    *saved = m_window.SetWindowProc(
        [self, saved, chain](QWidget *window, quint32 message, quintptr wParam, qintptr lParam) -> qintptr {
            if (self)
                return self->HotKeyWindowProc(window, message, wParam, lParam);
            return chain->CallWindowProc(*saved, message, wParam, lParam);
        });
    m_saved = *saved;
}

qintptr HotKeyProcedure::HotKeyWindowProc(QWidget *, quint32 message, quintptr wParam, qintptr lParam)
{
    if (message == WindowMessages::WM_HOTKEY) {
        DispatchHotKey(static_cast<quint8>(wParam));
        return 1;
    }
    return m_window.CallWindowProc(m_saved, message, wParam, lParam);
}

void HotKeyProcedure::DispatchHotKey(quint8 id)
{
    // The command waits behind the events already pending (a tick that
    // reads the clipboard comes first) instead of running them in a nested
    // loop inside the key's own delivery, where any of them could start,
    // stop or close what the command then touches.
    static const char *const commands[] = {"ReadClipbdBtn_Click", "StopBtn_Click", "PauseBtn_Click",
                                           "PreviousSentence", "NextSentence"};
    const char *command = commands[id < 5 ? id : 2];
    QMetaObject::invokeMethod(this, [this, command] {
        CommandsByName::invoke(m_activeDocument ? m_activeDocument() : nullptr, command);
    }, Qt::QueuedConnection);
}
