#pragma once

#include "HotKeyBackend.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

class QDBusMessage;

// Hot keys as the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts), for Wayland sessions where no
// client may grab keys. The portal works by request and answer: a
// registration succeeds once the portal has accepted the session request;
// the shortcuts are bound when the session is there, and the desktop may
// still ask the user to confirm them.
class PortalHotKeyBackend : public HotKeyBackend
{
    Q_OBJECT
public:
    // True when the session bus offers the portal's GlobalShortcuts.
    static bool available();

    explicit PortalHotKeyBackend(QObject *parent = nullptr);
    ~PortalHotKeyBackend() override;

    bool grab(int id, Qt::KeyboardModifiers modifiers, Qt::Key key) override;
    void release(int id) override;

private slots:
    void onSessionCreated(uint response, const QVariantMap &results);
    void onShortcutsBound(uint response, const QVariantMap &results);
    void onActivated(const QDBusMessage &signal);

private:
    bool requestSession();
    void scheduleBind();
    void bind();
    void closeSession();
    QString requestPath(const QString &token) const;

    QMap<int, QString> m_triggers; // id -> trigger ("CTRL+F5")
    QString m_session;
    bool m_sessionRequested = false;
    bool m_bindScheduled = false;
    int m_tokenCounter = 0;
};
