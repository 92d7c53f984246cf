/*
 * Builds the concrete speech parts and returns them behind their abstract interfaces, so a caller
 * depends on the interfaces alone. Each create call makes a new object that the caller owns, and
 * the plugin itself keeps no state between calls.
 */
#include "SpeechBackendPlugin.h"

#include "AudioPlayback.h"
#include "EspeakSynthesizer.h"
#include "SpeechSampleConverter.h"
#include "SynthesizerProcess.h"
#include "WaveFileReader.h"
#include "WaveFileWriter.h"

std::unique_ptr<SpeechSynthesizer> SpeechBackendPlugin::createSynthesizer()
{
    return std::make_unique<EspeakSynthesizer>();
}

// An empty helper path means that no separate synthesizer process can be started: the result is
// then null, which the caller has to check before use.
std::unique_ptr<SpeechSynthesizer> SpeechBackendPlugin::createIsolatedSynthesizer()
{
    const QString program = SynthesizerProcess::helperProgram();
    if (program.isEmpty())
        return nullptr;
    return std::make_unique<SynthesizerProcess>(program);
}

std::unique_ptr<SpeechConverter> SpeechBackendPlugin::createConverter(int inputRate, int inputChannels,
                                                                      const SpeechPcmFormat &output, double speed,
                                                                      double gain)
{
    return std::make_unique<SpeechSampleConverter>(inputRate, inputChannels, output, speed, gain);
}

std::unique_ptr<SpeechWaveReader> SpeechBackendPlugin::createWaveReader()
{
    return std::make_unique<WaveFileReader>();
}

std::unique_ptr<SpeechWaveWriter> SpeechBackendPlugin::createWaveWriter()
{
    return std::make_unique<WaveFileWriter>();
}

std::unique_ptr<SpeechPlayback> SpeechBackendPlugin::createPlayback()
{
    return std::make_unique<AudioPlayback>();
}

QList<SpeechOutputDevice> SpeechBackendPlugin::audioOutputs()
{
    return AudioPlayback::devices();
}
