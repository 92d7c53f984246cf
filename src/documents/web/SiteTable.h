#pragma once

#include <QList>
#include <QString>

// The news services of the "Web&site" menu, in menu order: the entry's
// name, the page it goes to and the address its status text names (for a
// few services the main address rather than the news page). The addresses
// are settings of the build.
class SiteTable
{
public:
    struct Site
    {
        QString entry;  // the menu entry's name, e.g. "mnuBBC"
        QString page;   // navigated to
        QString shown;  // named in the status text
    };

    static const QList<Site> &sites();
    // The row of an entry name; null for a name that is not a site entry.
    static const Site *find(const QString &entry);
    // "Website starten  " (two blanks) and the site's status address.
    static QString statusText(const Site &site);
};
