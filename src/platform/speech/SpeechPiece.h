#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One piece of a stream's text as it goes to the synthesizer, with the way
// back from the synthesizer's positions to the caller's string.
struct SpeechPiece
{
    QByteArray utf8;
    // Code point i of utf8 (from 0) stands for the caller's UTF-16 offset
    // offsets[i]; one more entry holds the end of the piece.
    QVector<qint32> offsets;
    bool ssml = false;
    // The span of the caller's string the piece speaks (its Sentence event).
    qint32 start = 0;
    qint32 length = 0;
    // It ends a sentence or a paragraph: the synthesizer keeps the pause
    // after it, which it drops at the end of a text otherwise.
    bool endPause = false;
    // It ends a paragraph: the longer pause there is the voice's to add.
    bool paragraphEnd = false;
    // Set by markup: another voice, a relative rate and pitch for this piece.
    QString voiceName;        // empty: the stream's voice
    double rateFactor = 1.0;
    int pitch = 50;
    double volumeFactor = 1.0;

    // The caller's UTF-16 offset for a 1-based code point position.
    qint32 offsetOf(int position) const
    {
        if (offsets.isEmpty())
            return start;
        const int i = qBound(0, position - 1, int(offsets.size()) - 1);
        return offsets.at(i);
    }
};
