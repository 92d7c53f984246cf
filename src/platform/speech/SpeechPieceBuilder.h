#pragma once

#include "SpeechPiece.h"

#include <QStringView>

// Builds a piece's UTF-8 text and its position map at once, so that the
// code points the synthesizer counts always match the map. Characters it
// cannot send (NUL and other controls, lone surrogates) become blanks,
// one for one, so nothing shifts.
class SpeechPieceBuilder
{
public:
    explicit SpeechPieceBuilder(bool ssml) { m_piece.ssml = ssml; }

    // Text from the caller's string at originalOffset; with ssml the markup
    // characters are written as entities that all map to their character.
    // With the whole string as context, the synthesizer gets the text as
    // the sentence rules want it read (SentenceRules::forSynthesizer).
    void appendText(QStringView text, qint32 originalOffset, QStringView context = {});
    // Markup of our own (ASCII), standing at originalOffset of the caller's string.
    void appendMarkup(const char *markup, qint32 originalOffset);
    void appendMarkup(QStringView markup, qint32 originalOffset);

    int codePoints() const { return m_piece.offsets.size(); }
    SpeechPiece &piece() { return m_piece; }
    SpeechPiece take(qint32 endOffset);

private:
    void appendCodePoint(char32_t cp, qint32 originalOffset);

    SpeechPiece m_piece;
};
