#pragma once

#include <QString>

// Full paths of the values the program keeps in the settings store.
namespace RegistryPaths {

inline QString setting(const QString &name)
{
    return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Vorlesa\\") + name;
}

inline QString instanceFlag(const QString &name)
{
    return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\QBT\\Tonwelt\\1.4\\desktop\\") + name;
}

inline QString opened() { return instanceFlag(QStringLiteral("Opened")); }
inline QString web() { return instanceFlag(QStringLiteral("Web")); }

} // namespace RegistryPaths
