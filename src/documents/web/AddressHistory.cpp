/*
 * Keeps web addresses in a fixed set of numbered settings values, where an empty value counts as a
 * free place. store does not look for duplicates, so isStored has to be asked before it.
 */
#include "AddressHistory.h"

#include "SettingsTable.h"

static_assert(AddressHistory::Read == SettingsTable::SiteHistoryRead);

namespace {

// The values that later entries take in turn.
constexpr int FirstReused = 2;
constexpr int Reused = AddressHistory::Read - FirstReused;

} // namespace

QStringList AddressHistory::load()
{
    QStringList addresses;
    for (int n = 0; n < Read; ++n) {
        const QString address = SettingsTable::site(n);
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

int AddressHistory::storeNumber(int count)
{
    if (count < Read)
        return count;
    // With nine values taken in turn, count 11 gives 2, count 19 gives 10 and count 20 gives 2
    // again.
    return FirstReused + (count - Read) % Reused;
}

int AddressHistory::store(int count, const QString &address)
{
    int number = storeNumber(count);
    if (count < Read) {
        // If no empty value is left, number stays as it was and that value is overwritten.
        for (int n = number; n < Read; ++n) {
            if (SettingsTable::site(n).isEmpty()) {
                number = n;
                break;
            }
        }
    }
    SettingsTable::setSite(number, address);
    return number;
}

bool AddressHistory::isStored(const QString &address, int count)
{
    for (int n = 0; n <= count; ++n)
        if (SettingsTable::site(n) == address)
            return true;
    return false;
}
