#pragma once

#include <QString>

// The Format menu's case changes of a plain text.
namespace CaseConversion {

QString lower(const QString &text);
QString upper(const QString &text);
// Lower case, then a capital at the start and after each word separator
// (NUL, tab, line feed, vertical tab, form feed, carriage return, space);
// punctuation starts no word: "o'neil-straße" becomes "O'neil-straße".
QString wordCase(const QString &text);

} // namespace CaseConversion
