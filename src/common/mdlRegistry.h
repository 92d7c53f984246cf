#pragma once

#include <QString>

#include <functional>

// The settings store. Values are named by their full registry-style path,
// hive first ("HKEY_CURRENT_USER\SOFTWARE\Vorlesa\Speed"). Every call opens
// the store on its own, does one read or write and lets go: other processes
// may change the store between two calls, and no call reports an error.
//
// On Linux the store is the INI file registry.ini in the Vorlesa folder of
// $XDG_CONFIG_HOME (default ~/.config). The path's backslashes become the
// INI key's slashes.
namespace mdlRegistry {

// The value as text (a DWORD as its decimal digits); defaultValue when the
// value is missing, unreadable or empty.
QString ReadRegValue(const QString &path, const QString &defaultValue);

// Writing the value a store already holds leaves the file's text as it is
// and only moves its modification time on, so watchers still see a write.

// Stores text as a string value; failures are ignored.
void WriteRegString(const QString &path, const QString &text);

// Stores a number as a DWORD value; failures are ignored.
void WriteRegDword(const QString &path, qint16 number);
// The same, but only if wanted() still holds while no other process of
// this program writes the store: a check and a write in one step.
void WriteRegDwordIf(const QString &path, qint16 number, const std::function<bool()> &wanted);

// The file behind the store (for the README, tests and the file watch of
// the clipboard reader).
QString storeFilePath();

} // namespace mdlRegistry
