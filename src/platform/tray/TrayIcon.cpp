#include "TrayIcon.h"

#include "WindowProcedureChain.h"

TrayIcon::TrayIcon(WindowProcedureChain &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

TrayIcon::~TrayIcon()
{
    // Only the icon goes here: the window and its chain may already be gone.
    delete m_icon;
}

bool TrayIcon::isNotificationAreaAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::Add(const NotifyIconData &record)
{
    if (m_icon || !isNotificationAreaAvailable())
        return false;
    if (!(record.uFlags & NotifyIconData::NIF_ICON) || record.hIcon.isNull())
        return false;

    m_icon = new QSystemTrayIcon(record.hIcon, this);
    if (record.uFlags & NotifyIconData::NIF_TIP)
        m_icon->setToolTip(record.tip());
    m_id = record.uID;
    m_reportsMessages = (record.uFlags & NotifyIconData::NIF_MESSAGE) != 0;
    m_callbackMessage = record.uCallbackMessage;
    // Queued: the procedure may pop up a menu and wait in it, which must not
    // happen inside the icon's own mouse handling.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const qintptr message = mouseMessage(reason);
        if (message)
            QMetaObject::invokeMethod(this, [this, message] { deliver(message); }, Qt::QueuedConnection);
    });
    m_icon->show();
    return true;
}

bool TrayIcon::Delete(const NotifyIconData &record)
{
    if (!m_icon || record.uID != m_id)
        return false;
    m_icon->hide();
    delete m_icon;
    m_icon = nullptr;
    m_reportsMessages = false;
    return true;
}

bool TrayIcon::isShown() const
{
    // An icon whose tray host has gone is no way back to a hidden window.
    return m_icon && m_icon->isVisible() && isNotificationAreaAvailable();
}

qintptr TrayIcon::mouseMessage(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WindowMessages::WM_LBUTTONDOWN;
    case QSystemTrayIcon::Context:
        return WindowMessages::WM_RBUTTONUP;
    case QSystemTrayIcon::DoubleClick:
        return 0x0203; // WM_LBUTTONDBLCLK
    case QSystemTrayIcon::MiddleClick:
        return 0x0207; // WM_MBUTTONDOWN
    default:
        return 0;
    }
}

void TrayIcon::deliver(qintptr mouseMessage)
{
    if (m_icon && m_reportsMessages)
        m_window.SendMessage(m_callbackMessage, m_id, mouseMessage);
}
