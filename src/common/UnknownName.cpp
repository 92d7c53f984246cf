/*
 * Logs a failed table lookup, ending the program where isFatal() says so.
 */
#include "UnknownName.h"

#include <QtGlobal>

namespace UnknownName {

bool isFatal()
{
#ifdef QT_NO_DEBUG
    // Being set is enough: even "0" or an empty value counts.
    return qEnvironmentVariableIsSet("VORLESA_STRICT_NAMES");
#else
    return true;
#endif
}

void report(const char *table, const QString &name)
{
    if (isFatal())
        qFatal("%s: no entry named \"%s\"", table, qPrintable(name));
    qCritical("%s: no entry named \"%s\"", table, qPrintable(name));
}

} // namespace UnknownName
