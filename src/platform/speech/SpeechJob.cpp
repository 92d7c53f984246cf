#include "SpeechJob.h"

#include "SpeechSampleConverter.h"
#include "WaveFileReader.h"

SpeechJob::SpeechJob() = default;
SpeechJob::~SpeechJob() = default;
