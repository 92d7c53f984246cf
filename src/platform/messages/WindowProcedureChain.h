#pragma once

#include <QtGlobal>
#include <functional>

class QWidget;

// Window messages the shell exchanges with its platform services.
namespace WindowMessages {
constexpr quint32 WM_USER = 0x0400;        // tray icon callback message
constexpr quint32 WM_HOTKEY = 0x0312;      // a global hot key, wParam = its id
constexpr qintptr WM_LBUTTONDOWN = 0x0201; // tray callback lParam: left press
constexpr qintptr WM_RBUTTONUP = 0x0205;   // tray callback lParam: right release
} // namespace WindowMessages

// A window procedure: (window, message, wParam, lParam) -> result.
using WindowProc = std::function<qintptr(QWidget *window, quint32 message, quintptr wParam, qintptr lParam)>;

// The chain of window procedures of one window. Services that want to see
// the window's messages first install their procedure and keep the one
// they replaced, passing on what they do not consume; reinstalling a saved
// procedure takes out everything installed after it.
class WindowProcedureChain
{
public:
    explicit WindowProcedureChain(QWidget *window);

    // Installs proc and returns the procedure it replaces.
    WindowProc SetWindowProc(WindowProc proc);
    WindowProc windowProc() const { return m_current; }

    // Delivers a message to the procedure installed now.
    qintptr SendMessage(quint32 message, quintptr wParam, qintptr lParam);

    // Calls a saved procedure, as a chained procedure passes a message on.
    qintptr CallWindowProc(const WindowProc &proc, quint32 message, quintptr wParam, qintptr lParam);

    QWidget *window() const { return m_window; }

private:
    QWidget *m_window;
    WindowProc m_current;
};
