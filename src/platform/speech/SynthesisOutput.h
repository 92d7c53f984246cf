#pragma once

#include "EngineEvent.h"

#include <QVector>

// Where a synthesizer hands the audio of the piece it speaks, run by run.
class SynthesisOutput
{
public:
    virtual ~SynthesisOutput() = default;

    // samples (engine rate, mono) with the events that fall into them;
    // false when the piece is no longer wanted: stop synthesizing it.
    virtual bool deliver(QVector<qint16> samples, QVector<EngineEvent> events) = 0;
};
