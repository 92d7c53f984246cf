#pragma once

#include "SpeechPiece.h"

// Hands out a stream's text piece by piece, so synthesis can start on the
// first sentence of a long text at once and stay a little ahead of playback.
class SpeechPieceSource
{
public:
    virtual ~SpeechPieceSource() = default;
    virtual bool atEnd() const = 0;
    virtual SpeechPiece next() = 0;
};
