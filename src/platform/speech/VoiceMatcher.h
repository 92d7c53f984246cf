#pragma once

#include "SpeechVoiceInfo.h"

#include <QList>

// Picks the voice that markup asks for by name, gender and language, the
// way desktop engines read "Name=...;Gender=Female;Language=407" and SSML's
// name, gender and xml:lang. With no voice matching, the current one stays.
class VoiceMatcher
{
public:
    explicit VoiceMatcher(QList<SpeechVoiceInfo> voices) : m_voices(std::move(voices)) {}

    // SAPI attribute lists: required must match, optional is preferred.
    QString matchAttributes(const QString &current, const QString &required, const QString &optional) const;
    QString match(const QString &current, const QString &name, const QString &gender, const QString &language) const;

    // "407" (a Windows language id in hex) or "de-DE" to espeak-ng's "de".
    static QString languageCode(const QString &language);

private:
    const SpeechVoiceInfo *find(const QString &name) const;
    QList<SpeechVoiceInfo> m_voices;
};
