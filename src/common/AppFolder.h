#pragma once

#include <QString>

// The folder that holds the application's files (first.txt, the skin, the
// help file, the voice sample): beside the binary in the build tree,
// <prefix>/share/vorlesa when installed.
namespace AppFolder {

QString path();

// A file of the folder; name may start with a backslash ("\first.txt").
QString file(const QString &name);

} // namespace AppFolder
