#pragma once

#include <QString>
#include <QStringList>

// The address history of the web view's address box, kept in the settings
// as "site0", "site1", ... Each window lists what was stored when it was
// made; what one window adds reaches the others only when they are made
// anew. The rules take the number of entries the window lists, since that
// is what decides where the next one goes.
class AddressHistory
{
public:
    // The values read back: site0 to site10.
    static constexpr int Read = 11;

    // The addresses a new window lists: the stored values from site0 to
    // site10 that are not empty, in order.
    static QStringList load();

    // Where the address after count listed entries is stored: site<count>
    // for the first eleven. Past those, the entries take site2 to site10
    // in turn (site0 and site1 stay): a value beyond site10 would never be
    // read back.
    static int storeNumber(int count);

    // Stores address as the entry after count listed ones, and returns
    // where. While fewer than eleven are listed, a value the window did
    // not list (another window stored it meanwhile, or the values have a
    // gap) is kept: the address takes the next empty value up to site10
    // instead, if there is one.
    static int store(int count, const QString &address);

    // Whether one of site0 to site<count> holds exactly address.
    static bool isStored(const QString &address, int count);
};
