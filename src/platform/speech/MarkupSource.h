#pragma once

#include "MarkupStyle.h"
#include "MarkupTokenizer.h"
#include "SpeechPieceBuilder.h"
#include "SpeechPieceSource.h"
#include "VoiceMatcher.h"

#include <QList>

// Translates well-formed speech markup (SAPI's XML tags and SSML) into the
// SSML espeak-ng understands, piece by piece: voice selection becomes a
// piece of its own with that voice, rate, pitch and volume become
// <prosody>, silence <break>, emphasis <emphasis>, spelling <say-as>,
// bookmarks <mark>. Every code point sent maps back to the caller's
// string, so word positions count the original markup.
class MarkupSource : public SpeechPieceSource
{
public:
    MarkupSource(const QString &text, qint32 from, const QString &voice, int baseRate, VoiceMatcher matcher);

    bool atEnd() const override { return m_atEnd; }
    SpeechPiece next() override;
    // Goes on to position, a text position, as if everything before it
    // had been spoken: its elements still hold, its text, breaks and
    // bookmarks are left out.
    void seek(qint32 position);

    static constexpr int MaxPiece = 400;

private:
    struct Scope
    {
        QString element;
        MarkupStyle style;
    };
    void apply(const MarkupToken &t, MarkupStyle &style, SpeechPieceBuilder &b);
    void openWrapping(SpeechPieceBuilder &b, qint32 at) const;
    void closeWrapping(SpeechPieceBuilder &b, const MarkupStyle &style, qint32 at) const;
    MarkupStyle &current() { return m_scopes.last().style; }

    MarkupTokenizer m_tokens;
    QString m_text;
    int m_baseRate;
    VoiceMatcher m_matcher;
    QList<Scope> m_scopes;
    bool m_atEnd = false;
};
