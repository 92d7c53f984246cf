#pragma once

#include "NotifyIconData.h"

#include <QObject>
#include <QSystemTrayIcon>

class WindowProcedureChain;

// The notification-area service: adds and deletes the icon a notification
// record describes, and reports the icon's left press and right release to
// the window as the record's callback message (wParam = the icon's id,
// lParam = the mouse message), through the window's chain of procedures.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(WindowProcedureChain &window, QObject *parent = nullptr);
    ~TrayIcon() override;

    // NIM_ADD: false when there is no notification area, an icon is already
    // there, or the record brings no icon. Says nothing either way.
    virtual bool Add(const NotifyIconData &record);
    // NIM_DELETE: false when no icon with the record's id is there.
    virtual bool Delete(const NotifyIconData &record);

    virtual bool isShown() const;

    // Whether the desktop has a notification area at all.
    static bool isNotificationAreaAvailable();

    // The icon on the desktop while it is added (its tip and place).
    QSystemTrayIcon *systemTrayIcon() const { return m_icon; }

    // The mouse message an activation stands for: left press 0x0201, right
    // release 0x0205, double click 0x0203, middle press 0x0207; 0 for none.
    static qintptr mouseMessage(QSystemTrayIcon::ActivationReason reason);

private:
    void deliver(qintptr mouseMessage);

    WindowProcedureChain &m_window;
    QSystemTrayIcon *m_icon = nullptr;
    quint32 m_id = 0;
    quint32 m_callbackMessage = 0;
    bool m_reportsMessages = false;
};
