#pragma once

#include "EngineEvent.h"
#include "SynthesisRequest.h"

#include <QByteArray>
#include <QVector>

// The messages between the engine and a synthesizer process of its own
// (vorlesa-synthesizer), over one stream socket, in the machine's own byte
// order: the process greets with its sample rate, then answers each
// request with the runs of its audio and an end. A side that has gone
// makes the other's reads and writes fail (never a SIGPIPE).
class SynthesisPipe
{
public:
    enum Kind : quint32 { Hello = 0x56534831, Request = 0x56535231, Chunk = 0x56534331, End = 0x56534531 };

    explicit SynthesisPipe(int socket = -1) : m_socket(socket) {}

    bool writeHello(int sampleRate);
    bool readHello(int *sampleRate);
    bool writeRequest(const SynthesisRequest &request);
    // False at the end of input (the other side has gone).
    bool readRequest(SynthesisRequest *request);
    bool writeChunk(const QVector<qint16> &samples, const QVector<EngineEvent> &events);
    bool writeEnd(bool ok);
    // A chunk (kind Chunk) or the end of the request (kind End, ok set).
    bool readAnswer(Kind *kind, QVector<qint16> *samples, QVector<EngineEvent> *events, bool *ok);

private:
    bool readBytes(void *data, qint64 size);
    bool writeBytes(const void *data, qint64 size);
    bool readU32(quint32 *value) { return readBytes(value, sizeof *value); }
    bool readI64(qint64 *value) { return readBytes(value, sizeof *value); }
    bool readBlob(QByteArray *bytes);
    void putU32(QByteArray &out, quint32 value) { out.append(reinterpret_cast<const char *>(&value), sizeof value); }
    void putI64(QByteArray &out, qint64 value) { out.append(reinterpret_cast<const char *>(&value), sizeof value); }
    void putBlob(QByteArray &out, const QByteArray &bytes);

    int m_socket;
    // What was read from the socket and not yet taken: a chunk's many
    // small fields cost one read between them.
    QByteArray m_buffer;
    qsizetype m_taken = 0;
};
