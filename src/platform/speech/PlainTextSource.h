#pragma once

#include "SpeechPieceSource.h"

#include <QString>

// Plain text cut at sentence ends (or, in a run without one, at a blank)
// into pieces of bounded size. Nothing of the text is scanned ahead.
class PlainTextSource : public SpeechPieceSource
{
public:
    // The span [begin, end) of text is spoken; offsets stay those of text.
    // With stopAtMarkup the source ends before the first "<" or "&", where
    // markupAt() then points.
    PlainTextSource(QString text, qint32 begin, qint32 end, bool stopAtMarkup = false);

    bool atEnd() const override { return m_pos >= m_end || m_pos == m_markupAt; }
    qint32 markupAt() const { return m_markupAt; }
    qint32 position() const { return m_pos; }
    SpeechPiece next() override;

    static constexpr int MinPiece = 60;
    static constexpr int MaxPiece = 400;

private:
    qint32 pieceEnd() const;

    QString m_text;
    qint32 m_pos;
    qint32 m_end;
    bool m_stopAtMarkup;
    mutable qint32 m_markupAt = -1;
};
