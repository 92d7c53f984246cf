#pragma once

#include <QString>

// The browser object behind the help links: it hands a web address or a
// "mailto:" link to the desktop's default browser or mail program. It only
// knows whether the hand-over worked; what the browser or mail program then
// does is theirs. Made for one command and dropped after it.
class SystemBrowser
{
public:
    // Passes address on; false when it is no valid link or no opener could
    // be started, with Description() saying why.
    bool Navigate(const QString &address);

    QString Description() const { return m_description; }

private:
    QString m_description;
};
