#pragma once

#include "SpeechPiece.h"
#include "SpeechPieceSource.h"
#include "SpeechTypes.h"
#include "SpeechVoice.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class SpeechConverter;
class SpeechWaveReader;

// One Speak call on its way through the voice: the pieces of its text (or
// the wave file it plays), the settings captured when it was queued, and
// where its audio stands in the output session.
struct SpeechJob
{
    SpeechJob();
    ~SpeechJob();

    qint32 stream = 0;
    QPointer<SpeechStream> target;               // where its audio goes
    QString text;                                // as given to Speak
    std::unique_ptr<SpeechPieceSource> source;   // text
    std::unique_ptr<SpeechWaveReader> wave;      // or a wave file
    QString voiceName;
    SpObjectToken voiceToken;
    int wordsPerMinute = 175;
    double speed = 1.0;        // time-stretch beyond the synthesizer's range
    double gain = 1.0;
    bool speakPunctuation = false;
    qint32 textFlags = 0;      // the speak flags its text was given with
    // Its text's pieces from a text position on (Skip); empty for a wave file.
    std::function<std::unique_ptr<SpeechPieceSource>(qint32 position)> restartAt;
    qint32 firstPosition = 0;  // where its text begins to be spoken

    bool started = false;
    quint64 session = 0;       // a file's: its own synthesizer (SynthesisRequest)
    QVector<qint16> held;      // a file's samples short of a whole block for the converter
    std::unique_ptr<SpeechConverter> converter;
    int bytesPerFrame = 2;
    qint64 baseFrame = 0;      // output frame where the stream began
    qint64 inputFrames = 0;    // synthesizer frames received so far
    qint64 pieceBase = 0;      // input frame where the current piece began
    int currentPiece = -1;
    int inFlight = 0;
    QHash<int, SpeechPiece> pieces;   // submitted, not yet finished
    QString lastVoiceName;     // the voice the last piece spoke with
    QString sentenceText;      // the text as the sentence rules read it, made when first needed
    bool hasSentenceText = false;
    qint32 sentenceFrom = -1;  // the sentence the last Sentence event named
    qint32 sentenceTo = -1;    // the start of the one after it
};
