#pragma once

#include <QString>

// A Piper voice found in the voice folder: its model, its JSON and what the
// voice list shows of it.
struct PiperVoiceEntry
{
    QString modelPath;     // absolute path of the .onnx file
    QString configPath;    // its .onnx.json
    QString name;          // "en_US-ljspeech-medium"
    QString language;      // "en-us", from the JSON's language code
    QString espeakVoice;   // the espeak-ng voice that turns its text into phonemes
    int sampleRate = 0;

    // The voice list's token Id and text for it.
    QString tokenId() const { return QStringLiteral("piper:") + modelPath; }
    QString description() const { return name + QStringLiteral(" (Piper)"); }
};
