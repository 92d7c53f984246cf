#pragma once

#include "SpeechPieceSource.h"
#include "VoiceMatcher.h"

#include <QString>

#include <memory>

// The pieces of one Speak text, read as markup or as plain text by the
// speak flags. Markup is only looked at where it begins: the text before
// the first "<" or "&" is spoken at once, whatever follows. Markup that is
// not well-formed is spoken as plain text, all of it.
class SpeechTextSource : public SpeechPieceSource
{
public:
    // From resumeAt on, a text position, when given: what comes before it
    // is left out, but its markup still holds.
    SpeechTextSource(const QString &text, qint32 flags, const QString &voice, int baseRate, VoiceMatcher matcher,
                     qint32 resumeAt = -1);

    bool atEnd() const override;
    SpeechPiece next() override;

    // Whether the flags ask for markup at all (SVSFIsXML, or neither flag
    // and the text opens with a tag).
    static bool wantsMarkup(const QString &text, qint32 flags);
    // The text as the sentence rules read it: markup that is spoken as
    // such has its tags blanked out (SentenceRules::spokenText).
    static QString sentenceText(const QString &text, qint32 flags);

private:
    void advance();

    QString m_text;
    QString m_voice;
    int m_baseRate;
    VoiceMatcher m_matcher;
    bool m_prefix;                     // still in the plain text before any markup
    std::unique_ptr<SpeechPieceSource> m_inner;
};
