/*
 * Builds a fixed table of menu entries and their web pages, and answers lookups from it. find
 * hands out pointers into that table, and statusText turns such a row into its message.
 */
#include "SiteTable.h"

namespace {

QList<SiteTable::Site> makeSites()
{
    // Without a third argument the page address is also the one shown.
    const auto site = [](const char *entry, const char *page, const char *shown = nullptr) {
        return SiteTable::Site{QString::fromLatin1(entry), QString::fromUtf8(page),
                               QString::fromUtf8(shown ? shown : page)};
    };
    return {
        site("munTIME", VORLESA_SITE_TIME),
        site("mnuESPN", VORLESA_SITE_ESPN),
        site("mnuCNET", VORLESA_SITE_CNET),
        site("mnuABC", VORLESA_SITE_ABC),
        site("mnuReuters", VORLESA_SITE_REUTERS),
        site("mnuMSNBC", VORLESA_SITE_MSNBC),
        site("mnuYahoo", VORLESA_SITE_YAHOO, VORLESA_SITE_YAHOO_SHOWN),
        site("mnuBBC", VORLESA_SITE_BBC),
        site("mnuCNN", VORLESA_SITE_CNN),
        site("mnuVOA", VORLESA_SITE_VOA, VORLESA_SITE_VOA_SHOWN),
        site("munGoogle", VORLESA_SITE_GOOGLE, VORLESA_SITE_GOOGLE_SHOWN),
    };
}

} // namespace

const QList<SiteTable::Site> &SiteTable::sites()
{
    // Built on the first call and then kept, so the pointers from find stay valid after it
    // returns.
    static const QList<Site> table = makeSites();
    return table;
}

const SiteTable::Site *SiteTable::find(const QString &entry)
{
    // The row is taken by reference because its address is returned; a copy would be gone by then.
    for (const Site &site : sites())
        if (site.entry == entry)
            return &site;
    return nullptr;
}

QString SiteTable::statusText(const Site &site)
{
    return QStringLiteral("Website starten  ") + site.shown;
}
