#pragma once

#include "SpeechPieceSource.h"

#include <QString>

// Plain text cut at sentence ends (or, in a run without one, at a blank)
// into pieces of bounded size. Nothing of the text is scanned ahead.
class PlainTextSource : public SpeechPieceSource
{
public:
    // The span [begin, end) of text is spoken; offsets stay those of text.
    PlainTextSource(QString text, qint32 begin, qint32 end, bool ssml = false);

    bool atEnd() const override { return m_pos >= m_end; }
    SpeechPiece next() override;

    static constexpr int MinPiece = 60;
    static constexpr int MaxPiece = 400;

private:
    qint32 pieceEnd() const;

    QString m_text;
    qint32 m_pos;
    qint32 m_end;
    bool m_ssml;
};
