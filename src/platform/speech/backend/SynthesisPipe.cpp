/*
 * Writes and reads messages made of a 32-bit kind, fixed-width numbers and byte strings preceded
 * by their length. Each writer collects a whole message in one array before sending it, and its
 * reader takes the same fields in the same order, so the two must be changed together. Reads pass
 * through m_buffer, which may run ahead of the message being read; those bytes belong to this
 * object and are gone with it. After a failed read the position in the stream is unknown, so the
 * connection cannot be used further. The socket is not closed here.
 */
#include "SynthesisPipe.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {
// Far more than any piece: a length beyond it is a broken stream.
constexpr quint32 MaxBlob = 256u << 20;
constexpr qint64 ReadBlock = 64 << 10;
}

// Gives exactly size bytes or fails, blocking until they have come. A size of 0 succeeds without
// touching the socket.
bool SynthesisPipe::readBytes(void *data, qint64 size)
{
    auto *at = static_cast<char *>(data);
    while (size > 0) {
        // The socket is read only once the buffer is used up. With 4 bytes left and 8 wanted, the
        // first round copies 4, the second refills the buffer and copies the other 4.
        if (m_taken == m_buffer.size()) {
            m_buffer.resize(ReadBlock);
            m_taken = 0;
            ssize_t got;
            do
                got = ::read(m_socket, m_buffer.data(), size_t(ReadBlock));
            while (got < 0 && errno == EINTR);
            // Zero is the end of input, less an error. The cleared buffer matches m_taken = 0, so
            // it counts as used up.
            if (got <= 0) {
                m_buffer.clear();
                return false;
            }
            // A read may bring less than a full block; the buffer's size must mark where the valid
            // bytes end.
            m_buffer.resize(got);
        }
        const qint64 n = qMin<qint64>(size, m_buffer.size() - m_taken);
        std::memcpy(at, m_buffer.constData() + m_taken, size_t(n));
        m_taken += n;
        at += n;
        size -= n;
    }
    return true;
}

bool SynthesisPipe::writeBytes(const void *data, qint64 size)
{
    const auto *at = static_cast<const char *>(data);
    while (size > 0) {
        // The socket may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t put = ::send(m_socket, at, size_t(size), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= put;
    }
    return true;
}

bool SynthesisPipe::readBlob(QByteArray *bytes)
{
    quint32 size = 0;
    // The length is checked before the resize, so a broken stream cannot ask for gigabytes of
    // memory.
    if (!readU32(&size) || size > MaxBlob)
        return false;
    bytes->resize(qsizetype(size));
    return readBytes(bytes->data(), size);
}

void SynthesisPipe::putBlob(QByteArray &out, const QByteArray &bytes)
{
    putU32(out, quint32(bytes.size()));
    out.append(bytes);
}

bool SynthesisPipe::writeHello(int sampleRate)
{
    QByteArray out;
    putU32(out, Hello);
    putU32(out, quint32(sampleRate));
    return writeBytes(out.constData(), out.size());
}

bool SynthesisPipe::readHello(int *sampleRate)
{
    quint32 kind = 0, rate = 0;
    if (!readU32(&kind) || kind != Hello || !readU32(&rate))
        return false;
    *sampleRate = int(rate);
    return true;
}

bool SynthesisPipe::writeRequest(const SynthesisRequest &request)
{
    QByteArray out;
    putU32(out, Request);
    putU32(out, quint32(request.wordsPerMinute));
    putU32(out, quint32(request.pitch));
    // One bit for each flag: SSML with an end pause gives 1 + 4 = 5. readRequest() tests the same
    // bits.
    putU32(out, (request.ssml ? 1u : 0u) | (request.speakPunctuation ? 2u : 0u) | (request.endPause ? 4u : 0u));
    putBlob(out, request.voiceName);
    putBlob(out, request.text);
    return writeBytes(out.constData(), out.size());
}

bool SynthesisPipe::readRequest(SynthesisRequest *request)
{
    quint32 kind = 0, wpm = 0, pitch = 0, flags = 0;
    if (!readU32(&kind) || kind != Request || !readU32(&wpm) || !readU32(&pitch) || !readU32(&flags))
        return false;
    request->wordsPerMinute = int(wpm);
    request->pitch = int(pitch);
    request->ssml = flags & 1u;
    request->speakPunctuation = flags & 2u;
    request->endPause = flags & 4u;
    return readBlob(&request->voiceName) && readBlob(&request->text);
}

bool SynthesisPipe::writeChunk(const QVector<qint16> &samples, const QVector<EngineEvent> &events)
{
    QByteArray out;
    putU32(out, Chunk);
    // The blob's length counts bytes, two per sample: 1000 samples are sent as 2000.
    putBlob(out, QByteArray(reinterpret_cast<const char *>(samples.constData()), samples.size() * 2));
    putU32(out, quint32(events.size()));
    for (const EngineEvent &e : events) {
        putU32(out, quint32(e.type));
        putU32(out, quint32(e.textPosition));
        putU32(out, quint32(e.length));
        putI64(out, e.sample);
        putBlob(out, e.name);
    }
    return writeBytes(out.constData(), out.size());
}

bool SynthesisPipe::writeEnd(bool ok)
{
    QByteArray out;
    putU32(out, End);
    putU32(out, ok ? 1u : 0u);
    return writeBytes(out.constData(), out.size());
}

// ok is set only for an end, samples and events only for a chunk, so the caller must look at kind
// first.
bool SynthesisPipe::readAnswer(Kind *kind, QVector<qint16> *samples, QVector<EngineEvent> *events, bool *ok)
{
    quint32 k = 0;
    if (!readU32(&k))
        return false;
    if (k == End) {
        quint32 result = 0;
        if (!readU32(&result))
            return false;
        *kind = End;
        *ok = result != 0;
        return true;
    }
    if (k != Chunk)
        return false;
    *kind = Chunk;
    QByteArray pcm;
    quint32 count = 0;
    // The event count gets a limit of its own, 2^28 / 16 = 16777216, because the reserve below
    // allocates for it before any event has been read.
    if (!readBlob(&pcm) || !readU32(&count) || count > MaxBlob / 16)
        return false;
    samples->resize(pcm.size() / 2);
    // Copying as bytes makes no demand on the alignment of the received data.
    std::copy(pcm.constData(), pcm.constData() + samples->size() * 2, reinterpret_cast<char *>(samples->data()));
    events->clear();
    events->reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        EngineEvent e;
        quint32 type = 0, position = 0, length = 0;
        if (!readU32(&type) || !readU32(&position) || !readU32(&length) || !readI64(&e.sample) || !readBlob(&e.name))
            return false;
        e.type = EngineEvent::Type(type);
        e.textPosition = int(position);
        e.length = int(length);
        events->append(e);
    }
    return true;
}
