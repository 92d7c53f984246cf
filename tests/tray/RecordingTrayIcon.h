/*
 * Stands in for the notification area, logging add and delete calls in order and answering them
 * from one shown flag.
 */
#pragma once

#include "TrayIcon.h"

#include <QList>
#include <QString>

// A notification area that keeps the records it was handed.
class RecordingTrayIcon : public TrayIcon
{
public:
    using TrayIcon::TrayIcon;

    struct Call
    {
        QString kind; // "add" or "delete"
        NotifyIconData record;
    };
    QList<Call> calls;
    bool available = true;

    bool Add(const NotifyIconData &record) override
    {
        // Logged before the check, so a refused add is recorded too.
        calls << Call{QStringLiteral("add"), record};
        if (!available || m_shown)
            return false;
        m_shown = true;
        return true;
    }
    bool Delete(const NotifyIconData &record) override
    {
        calls << Call{QStringLiteral("delete"), record};
        // Deleting when nothing is shown returns false but is still logged.
        const bool was = m_shown;
        m_shown = false;
        return was;
    }
    bool isShown() const override { return m_shown; }

private:
    bool m_shown = false;
};
