#pragma once

#include <QVariant>

class QObject;

// Calls a document window's public operation by its name ("SpeakBtn_Click").
// Nothing happens when there is no target or it lacks the operation.
namespace CommandsByName {

// True when the operation existed and was called.
bool invoke(QObject *target, const char *operation);

// A public property reached by name ("view_status"); invalid when missing.
QVariant property(const QObject *target, const char *name);

} // namespace CommandsByName
