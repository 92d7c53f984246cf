/*
 * Passes rendered speech to a wave writer from the back end and keeps the file only if each write
 * and the final close succeed. Open picks the writer and takes over its format, write hands bytes
 * on and counts frames, and Close or Discard ends the session. A failed write sets a flag that
 * makes the later Close throw the file away.
 */
#include "SpFileStream.h"

#include "SpeechBackend.h"
#include "SpeechEngine.h"
#include "SpeechFormatTable.h"
#include "SpeechWaveWriter.h"

SpFileStream::SpFileStream(QObject *parent) : SpeechStream(parent)
{
    Format.Type = SAFT22kHz16BitMono;
}

SpFileStream::~SpFileStream()
{
    Close();
}

bool SpFileStream::Open(const QString &path, int mode, bool events)
{
    Q_UNUSED(events);
    Close();
    m_error.clear();
    if (mode != SSFMCreateForWrite && mode != SSFMCreate) {
        m_error = QStringLiteral("unsupported open mode %1").arg(mode);
        return false;
    }
    if (path.isEmpty()) {
        m_error = QStringLiteral("no file name");
        return false;
    }
    SpeechBackend *backend = SpeechEngine::shared()->backend();
    if (!backend) {
        m_error = QStringLiteral("speech back end unavailable");
        return false;
    }
    auto file = backend->createWaveWriter();
    if (!file->open(path, SpeechFormatTable::format(Format.Type))) {
        m_error = file->errorString();
        return false;
    }
    // A compressed container may take another rate or width than the
    // selected format: the voice renders what it takes.
    m_format = file->format();
    m_file = std::move(file);
    m_path = path;
    m_frames = 0;
    m_failed = false;
    return true;
}

bool SpFileStream::Close()
{
    // After a failed write a repeated Close still answers false, since only the next successful
    // Open clears the flag.
    if (!m_file)
        return !m_failed;
    std::unique_ptr<SpeechWaveWriter> file = std::move(m_file);
    // After a failed write the writer is not closed, because closing is what gives the file its
    // name.
    const bool complete = !m_failed && file->close();
    if (!complete && m_error.isEmpty())
        m_error = file->errorString();
    if (!complete)
        file->discard();
    return complete;
}

void SpFileStream::Discard()
{
    if (m_file)
        m_file->discard();
    m_file.reset();
}

bool SpFileStream::isOpen() const
{
    return m_file && m_file->isOpen();
}

SpeechPcmFormat SpFileStream::pcmFormat() const
{
    return isOpen() ? m_format : SpeechFormatTable::format(Format.Type);
}

bool SpFileStream::write(const QByteArray &pcm)
{
    if (!isOpen())
        return false;
    if (pcm.isEmpty())
        return true;
    if (!m_file->write(pcm)) {
        m_error = m_file->errorString();
        m_failed = true;
        return false;
    }
    // The writer's format counts here, not Format.Type: 4410 bytes of 16-bit mono are 2205 frames.
    m_frames += pcm.size() / m_format.bytesPerFrame();
    return true;
}
