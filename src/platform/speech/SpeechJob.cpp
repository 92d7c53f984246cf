/*
 * Constructor and destructor stand here because the unique_ptr members need the complete converter
 * and wave reader types to delete them.
 */
#include "SpeechJob.h"

#include "SpeechConverter.h"
#include "SpeechWaveReader.h"

SpeechJob::SpeechJob() = default;
SpeechJob::~SpeechJob() = default;
