#include "WindowProcedureChain.h"

WindowProcedureChain::WindowProcedureChain(QWidget *window)
    : m_window(window)
    // The window's own procedure: Qt handles the window's real events, so a
    // message that reaches the end of the chain needs nothing more.
    , m_current([](QWidget *, quint32, quintptr, qintptr) -> qintptr { return 0; })
{
}

WindowProc WindowProcedureChain::SetWindowProc(WindowProc proc)
{
    WindowProc previous = m_current;
    if (proc)
        m_current = std::move(proc);
    return previous;
}

qintptr WindowProcedureChain::SendMessage(quint32 message, quintptr wParam, qintptr lParam)
{
    return CallWindowProc(m_current, message, wParam, lParam);
}

qintptr WindowProcedureChain::CallWindowProc(const WindowProc &proc, quint32 message, quintptr wParam, qintptr lParam)
{
    return proc ? proc(m_window, message, wParam, lParam) : 0;
}
