#include "SpMMAudioOut.h"

#include "AudioPlayback.h"
#include "SpeechFormatTable.h"

SpMMAudioOut::SpMMAudioOut(QObject *parent)
    : SpeechStream(parent), m_playback(new AudioPlayback(this))
{
    Format.Type = SAFT22kHz16BitMono;
    connect(m_playback, &AudioPlayback::audioWritten, this, &SpMMAudioOut::audioWritten);
}

SpMMAudioOut::~SpMMAudioOut() = default;

void SpMMAudioOut::setDevice(const QAudioDevice &device)
{
    m_playback->setDevice(device);
}

SpeechPcmFormat SpMMAudioOut::pcmFormat() const
{
    return SpeechFormatTable::format(Format.Type);
}

bool SpMMAudioOut::prepare()
{
    m_playback->setFormat(pcmFormat());
    return m_playback->open();
}

bool SpMMAudioOut::write(const QByteArray &pcm)
{
    if (!m_playback->isOpen())
        return false;
    m_playback->write(pcm);
    return true;
}

qint64 SpMMAudioOut::writtenFrames() const { return m_playback->writtenFrames(); }
qint64 SpMMAudioOut::heardFrames() const { return m_playback->heardFrames(); }
void SpMMAudioOut::setPaused(bool paused) { m_playback->setPaused(paused); }
void SpMMAudioOut::purge() { m_playback->purge(); }
void SpMMAudioOut::feed() { m_playback->feed(); }
