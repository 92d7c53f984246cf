#pragma once

#include "SpeechBackend.h"

#include <QObject>

// The speech back end's plugin object: it hands out the parts built on
// espeak-ng, libsndfile, soxr, sonic and Qt Multimedia.
class SpeechBackendPlugin : public QObject, public SpeechBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SpeechBackend_iid)
    Q_INTERFACES(SpeechBackend)
public:
    using QObject::QObject;

    std::unique_ptr<SpeechSynthesizer> createSynthesizer() override;
    std::unique_ptr<SpeechSynthesizer> createIsolatedSynthesizer() override;
    std::unique_ptr<SpeechConverter> createConverter(int inputRate, int inputChannels, const SpeechPcmFormat &output,
                                                     double speed, double gain) override;
    std::unique_ptr<SpeechWaveReader> createWaveReader() override;
    std::unique_ptr<SpeechWaveWriter> createWaveWriter() override;
    std::unique_ptr<SpeechPlayback> createPlayback() override;
    QList<SpeechOutputDevice> audioOutputs() override;
};
