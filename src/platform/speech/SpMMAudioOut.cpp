/*
 * Plays a voice's audio on a system device through a playback object that the speech back end
 * makes. prepare() has to come first: it creates the playback on first use, sets the format and
 * opens it, and write() refuses audio until that has worked. Before then the counters read 0, and
 * purge, pause and feed do nothing.
 */
#include "SpMMAudioOut.h"

#include "SpeechBackend.h"
#include "SpeechEngine.h"
#include "SpeechFormatTable.h"
#include "SpeechPlayback.h"

SpMMAudioOut::SpMMAudioOut(QObject *parent) : SpeechStream(parent)
{
    Format.Type = SAFT22kHz16BitMono;
}

SpMMAudioOut::~SpMMAudioOut() = default;

SpeechPlayback *SpMMAudioOut::playback()
{
    if (!m_playbackMade) {
        // Set before the back end is asked, so there is one attempt only: without a back end at
        // that moment, m_playback stays null for good.
        m_playbackMade = true;
        if (SpeechBackend *backend = SpeechEngine::shared()->backend()) {
            m_playback = backend->createPlayback();
            m_playback->setDevice(m_device);
        }
    }
    return m_playback.get();
}

void SpMMAudioOut::setDevice(const SpeechOutputDevice &device)
{
    // Kept even without a playback, which gets it when it is made.
    m_device = device;
    if (m_playback)
        m_playback->setDevice(device);
}

SpeechPcmFormat SpMMAudioOut::pcmFormat() const
{
    return SpeechFormatTable::format(Format.Type);
}

bool SpMMAudioOut::prepare()
{
    if (!playback())
        return false;
    m_playback->setFormat(pcmFormat());
    return m_playback->open();
}

bool SpMMAudioOut::write(const QByteArray &pcm)
{
    if (!m_playback || !m_playback->isOpen())
        return false;
    m_playback->write(pcm);
    // An empty chunk is not announced, but the playback is still fed.
    if (!pcm.isEmpty())
        emit audioWritten(m_playback->writtenFrames());
    m_playback->feed();
    return true;
}

qint64 SpMMAudioOut::writtenFrames() const { return m_playback ? m_playback->writtenFrames() : 0; }
qint64 SpMMAudioOut::heardFrames() const { return m_playback ? m_playback->heardFrames() : 0; }
qint64 SpMMAudioOut::startFrames() const { return m_playback ? m_playback->startFrames() : 0; }
void SpMMAudioOut::setPaused(bool paused) { if (m_playback) m_playback->setPaused(paused); }
void SpMMAudioOut::purge() { if (m_playback) m_playback->purge(); }
void SpMMAudioOut::feed() { if (m_playback) m_playback->feed(); }
