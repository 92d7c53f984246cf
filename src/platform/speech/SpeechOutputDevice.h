#pragma once

#include <QString>

// An audio output of the system as the voice offers it: the sound
// server's id of the device and its display text. A null device stands
// for the system's default output.
struct SpeechOutputDevice
{
    QString id;
    QString description;

    bool isNull() const { return id.isEmpty(); }
};
