#pragma once

#include <QString>

// A voice of the synthesizer as the voice list offers it.
struct SpeechVoiceInfo
{
    QString name;          // espeak-ng voice name ("de", "de+Annie")
    QString description;   // unique display text ("Deutsch (de)")
    QString language;      // "de", "en-gb"
    int gender = 1;        // 1 male, 2 female
};
