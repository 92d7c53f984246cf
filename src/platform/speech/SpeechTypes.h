#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Speak flags (the values of SpeechVoiceSpeakFlags).
enum SpeechVoiceSpeakFlags : qint32 {
    SVSFDefault = 0,
    SVSFlagsAsync = 1,
    SVSFPurgeBeforeSpeak = 2,
    SVSFIsFilename = 4,
    SVSFIsXML = 8,
    SVSFIsNotXML = 16,
    SVSFPersistXML = 32,
    SVSFNLPSpeakPunc = 64,
};

// Audio format numbers (SpeechAudioFormatType) 4..39: nine rates, each as
// 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo.
enum SpeechAudioFormatType : qint32 {
    SAFTDefault = -1,
    SAFT8kHz8BitMono = 4,
    SAFT22kHz16BitMono = 22,
    SAFT48kHz16BitStereo = 39,
};

// A voice or audio output of the engine, as the token lists hand them out.
class SpObjectToken
{
public:
    SpObjectToken() = default;
    SpObjectToken(QString id, QString description)
        : m_id(std::move(id)), m_description(std::move(description)) {}

    bool isNull() const { return m_id.isEmpty(); }
    QString Id() const { return m_id; }
    // The display text; the locale argument is kept for the callers' form (0).
    QString GetDescription(int locale = 0) const { Q_UNUSED(locale); return m_description; }

    friend bool operator==(const SpObjectToken &a, const SpObjectToken &b) { return a.m_id == b.m_id; }

private:
    QString m_id;
    QString m_description;
};

// A token list in the engine's order: Count, Item(i) from 0.
class SpObjectTokens
{
public:
    SpObjectTokens() = default;
    explicit SpObjectTokens(QList<SpObjectToken> tokens) : m_tokens(std::move(tokens)) {}

    int Count() const { return m_tokens.size(); }
    // A null token for an index out of range.
    SpObjectToken Item(int index) const { return index >= 0 && index < m_tokens.size() ? m_tokens.at(index) : SpObjectToken(); }

private:
    QList<SpObjectToken> m_tokens;
};

Q_DECLARE_METATYPE(SpObjectToken)
