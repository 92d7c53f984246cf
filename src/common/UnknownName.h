#pragma once

#include <QString>

// A name that one of the program's tables lacks (an action, a menu, a
// stored value) is a fault of the code that asks for it, never of the
// user: it stops a debug build, and any build run with VORLESA_STRICT_NAMES
// set (every test runs so), with the table and the name. A release build
// logs it and goes on without the entry.
namespace UnknownName {

void report(const char *table, const QString &name);

// Whether report() stops the program.
bool isFatal();

} // namespace UnknownName
