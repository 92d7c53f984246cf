#pragma once

#include <QByteArray>

// One event as the synthesizer reports it, before positions are mapped
// back to the caller's text. Positions count code points of the text that
// was synthesized, from 1; sample counts from the start of the piece.
struct EngineEvent
{
    enum Type { Word, Sentence, Mark, Phoneme };
    Type type = Word;
    int textPosition = 0;
    int length = 0;
    qint64 sample = 0;
    QByteArray name;          // mark name or phoneme name
};
