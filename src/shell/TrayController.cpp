#include "TrayController.h"

#include "CommandsByName.h"
#include "TrayIcon.h"
#include "WindowStartHint.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QStyle>
#include <QWidget>

TrayController::TrayController(WindowProcedureChain &window, QMenu *popmenu, ActiveDocument activeDocument,
                               QObject *parent, TrayIcon *icon)
    : QObject(parent)
    , m_window(window)
    , m_popmenu(popmenu)
    , m_activeDocument(std::move(activeDocument))
    , m_icon(icon ? icon : new TrayIcon(window, this))
    , m_popper([](QMenu *menu, const QPoint &globalPos) { menu->exec(globalPos); })
{
    m_icon->setParent(this);
}

QString TrayController::tipText()
{
    return QStringLiteral("Vorlesa: Rechtklick für weitere Optionen");
}

void TrayController::AddTrayIcon()
{
    if (hasSavedProcedure())
        RemoveTrayIcon();
    fillRecord(true);
    // Without a notification area there is simply no icon; the procedure
    // goes in all the same.
    m_icon->Add(m_record);

    // The chain may outlive this object during the main window's teardown;
    // a message arriving then goes straight to the saved procedure.
    auto saved = std::make_shared<WindowProc>();
    QPointer<TrayController> self(this);
    WindowProcedureChain *chain = &m_window;
    *saved = m_window.SetWindowProc(
        [self, saved, chain](QWidget *window, quint32 message, quintptr wParam, qintptr lParam) -> qintptr {
            if (self)
                return self->TrayWindowProc(window, message, wParam, lParam);
            return chain->CallWindowProc(*saved, message, wParam, lParam);
        });
    m_saved = *saved;
}

void TrayController::RemoveTrayIcon()
{
    fillRecord(false);
    m_icon->Delete(m_record);
    if (hasSavedProcedure()) {
        // Everything installed after the tray procedure leaves the chain too.
        m_window.SetWindowProc(m_saved);
        m_saved = nullptr;
    }
}

qintptr TrayController::TrayWindowProc(QWidget *, quint32 message, quintptr wParam, qintptr lParam)
{
    // The menu's entry may end the program or remove the icon while the
    // menu is open: keep what passing the message on needs.
    const WindowProc saved = m_saved;
    WindowProcedureChain *chain = &m_window;
    const QPointer<QWidget> window = m_window.window();
    const bool hadWindow = window;

    if (message == WindowMessages::WM_USER && wParam == 0) {
        if (lParam == WindowMessages::WM_RBUTTONUP) {
            popUpMenu();
        } else if (lParam == WindowMessages::WM_LBUTTONDOWN) {
            showMainWindow();
            popUpMenu();
        }
    }
    if (hadWindow && !window)
        return 0;
    return chain->CallWindowProc(saved, message, wParam, lParam);
}

bool TrayController::iconShown() const
{
    return m_icon->isShown();
}

void TrayController::mnuTrayShowSoftware_Click()
{
    invokeOnActiveDocument("StopBtn_Click");
    showMainWindow();
}

void TrayController::mnuTrayReadClipboard_Click()
{
    invokeOnActiveDocument("ReadClipbdBtn_Click");
}

void TrayController::mnuTrayResume_Click()
{
    invokeOnActiveDocument("PauseBtn1_Click");
}

void TrayController::fillRecord(bool forAdding)
{
    m_record = NotifyIconData();
    m_record.cbSize = NotifyIconData::RecordSize;
    m_record.hWnd = m_window.window();
    m_record.uID = 0;
    m_record.uFlags = forAdding
        ? NotifyIconData::NIF_MESSAGE | NotifyIconData::NIF_ICON | NotifyIconData::NIF_TIP
        : 0;
    m_record.uCallbackMessage = WindowMessages::WM_USER;
    m_record.hIcon = windowIcon();
    m_record.setTip(tipText());
}

void TrayController::invokeOnActiveDocument(const char *operation)
{
    CommandsByName::invoke(m_activeDocument ? m_activeDocument() : nullptr, operation);
}

void TrayController::popUpMenu()
{
    if (m_popmenu && m_popper)
        m_popper(m_popmenu, QCursor::pos());
}

void TrayController::showMainWindow()
{
    QWidget *window = m_window.window();
    if (!window)
        return;
    // A window the program minimised itself and then hid (the start with
    // 300) still asks to be mapped iconic: the window manager would iconify
    // it again at once, and the window would hide itself once more.
    if (window->isHidden())
        WindowStartHint::setNormal(window->windowHandle());
    window->showNormal();
    window->raise();
    window->activateWindow();
}

QIcon TrayController::windowIcon() const
{
    QIcon icon;
    if (const QWidget *window = m_window.window())
        icon = window->windowIcon();
    if (icon.isNull())
        icon = QApplication::windowIcon();
    // An icon theme without ours must not cost the way back to the window.
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
    return icon;
}
