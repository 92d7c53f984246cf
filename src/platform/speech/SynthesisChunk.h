#pragma once

#include "EngineEvent.h"

#include <QVector>

// A run of synthesized samples (engine rate, mono, 16-bit) with the events
// that fall into it. The last chunk of a piece carries pieceEnd.
struct SynthesisChunk
{
    quint64 generation = 0;
    int pieceId = 0;
    QVector<qint16> samples;
    QVector<EngineEvent> events;
    bool pieceEnd = false;
    bool failed = false;
};
