#pragma once

#include "PiperVoiceEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The Piper voices of a folder: every "<name>.onnx" with its
// "<name>.onnx.json". A voice that cannot speak is left out, and why goes
// to the log: a model file that is not a whole ONNX model, a JSON that is
// not a Piper voice's, an espeak-ng voice the synthesis library does not
// have, or a folder that cannot be read. Reads only the JSON and the model
// file's outline, never the model: quick enough for the engine's start.
class PiperVoiceFolder
{
public:
    // ${XDG_DATA_HOME:-~/.local/share}/Vorlesa/voices
    static QString defaultFolder();

    // hasEspeakVoice: whether espeak-ng knows a voice name ("en-us", "de").
    static QList<PiperVoiceEntry> scan(const QString &folder, const std::function<bool(const QString &)> &hasEspeakVoice,
                                       QStringList *reasons = nullptr);

    // Empty when the file is a whole ONNX model (its outline reaches the end
    // of the file and holds a graph), else why not.
    static QString checkModel(const QString &path);
    // Reads a voice's JSON into entry; empty when it is a Piper voice's,
    // else why not.
    static QString readConfig(const QString &path, PiperVoiceEntry *entry);
};
