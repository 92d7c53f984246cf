#pragma once

#include <QString>
#include <QStringList>

class SpeechBackend;

// Finds and loads the speech back end's plugin, which brings espeak-ng,
// the sound libraries and Qt Multimedia with it.
class SpeechBackendLoader
{
public:
    // Where the plugin is looked for, in order: the application folder's
    // "plugins" when VORLESA_APP_DIR names one (tests and benchmarks),
    // "plugins" beside the binary (the build tree), and the program's
    // library folder (<prefix>/lib/vorlesa) when installed.
    static QStringList searchDirectories();

    // The plugin's file name in those folders.
    static QString fileName();

    // The back end from the first of dirs that holds a loadable plugin, or
    // null; error then says why. A plugin already loaded is not loaded again.
    static SpeechBackend *load(const QStringList &dirs, QString *error = nullptr);
};
