/*
 * Speaks text through a child process, with one pipe to its standard input and one from its
 * standard output. synthesize() looks the voice up, makes sure the helper runs and calls run(),
 * which writes one request and reads audio chunks until the end message. They share the two
 * descriptors and m_pid, which stop() resets together. The byte stream has no marks to find one's
 * place again, so a short read or an unexpected message in run() ends in stop(). Requests have to
 * come one at a time: there is no lock, and two at once would mix their bytes.
 */
#include "PiperSynthesizer.h"

#include "SpeechConverter.h"
#include "SynthesisOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// 64 MiB, the bound on a length read from the pipe, checked before memory is taken for it.
constexpr quint32 MaxBlob = 64u << 20;

// Puts the length in front as four bytes in the machine's own byte order, so "abc" becomes 7
// bytes. readBlob() undoes the same layout.
QByteArray blob(const QByteArray &bytes)
{
    const quint32 size = quint32(bytes.size());
    return QByteArray(reinterpret_cast<const char *>(&size), sizeof size) + bytes;
}

// Copies the value as it lies in memory, so the argument's type sets the width in the message: a
// double takes 8 bytes, a quint32 takes 4.
template <typename T>
QByteArray raw(T value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

PiperSynthesizer::PiperSynthesizer(QStringList command, int engineRate, QList<PiperVoiceEntry> voices,
                                   ConverterFactory converters)
    : m_command(std::move(command))
    , m_engineRate(engineRate)
    , m_voices(std::move(voices))
    , m_converters(std::move(converters))
{
}

PiperSynthesizer::~PiperSynthesizer()
{
    stop();
}

// Gives either both parts of the command or an empty list, which ensureRunning() refuses because
// it wants at least two.
QStringList PiperSynthesizer::helperCommand(const QStringList &dirs)
{
    QString python = qEnvironmentVariable("VORLESA_PIPER_PYTHON");
    if (python.isEmpty())
        python = QStringLiteral(VORLESA_PIPER_PYTHON);
    if (!QFileInfo(python).isExecutable()) {
        qWarning("Piper voices left out: there is no Python with Piper's package at %s (scripts/install-deps makes it)",
                 qUtf8Printable(python));
        return {};
    }
    for (const QString &dir : dirs) {
        const QString script = QDir(dir).filePath(QStringLiteral("vorlesa-piper.py"));
        if (QFileInfo::exists(script))
            return {python, script};
    }
    qWarning("Piper voices left out: vorlesa-piper.py is not in %s", qUtf8Printable(dirs.join(QLatin1String(", "))));
    return {};
}

double PiperSynthesizer::lengthFactor(int wordsPerMinute)
{
    return 175.0 / qBound(80, wordsPerMinute, 450);
}

bool PiperSynthesizer::initialize()
{
    return ensureRunning();
}

QList<SpeechVoiceInfo> PiperSynthesizer::voices() const
{
    QList<SpeechVoiceInfo> list;
    for (const PiperVoiceEntry &v : m_voices) {
        SpeechVoiceInfo info;
        info.name = v.tokenId();
        info.description = v.description();
        info.language = v.language;
        list.append(info);
    }
    return list;
}

// The pointer leads into m_voices, which does not change after construction, so it holds as long
// as this object.
const PiperVoiceEntry *PiperSynthesizer::find(const QByteArray &voiceName) const
{
    const QString id = QString::fromUtf8(voiceName);
    for (const PiperVoiceEntry &v : m_voices)
        if (v.tokenId() == id)
            return &v;
    return nullptr;
}

// A set m_pid counts as running without a look at the process. A helper that has died since is
// noticed only when run() fails to write or read.
bool PiperSynthesizer::ensureRunning()
{
    if (m_pid > 0)
        return true;
    if (m_broken || m_command.size() < 2)
        return false;
    // Close-on-exec keeps these descriptors out of other programs started from here. The copies
    // dup2 makes on 0 and 1 do not carry the flag, so the helper keeps those.
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // Nothing else of the program's (its display, its sound server).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    QList<QByteArray> args;
    for (const QString &a : m_command)
        args.append(QFile::encodeName(a));
    // argv only points into the byte arrays of args, so args has to live until posix_spawn has
    // returned.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is taken as a path, with no search through PATH. The error comes back as the return
    // value, not in errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The child's ends are closed here next. If this process kept the write end of fromChild, a
    // read would never see the end of the stream when the helper dies.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // Stored before the result is looked at, so that stop() closes them after a failed start too;
    // m_pid is still -1 then and nothing is killed.
    m_toHelper = toChild[1];
    m_fromHelper = fromChild[0];
    if (spawned != 0) {
        qWarning("Piper voices cannot speak: %s did not start: %s", argv[0], std::strerror(spawned));
        stop();
        m_broken = true;
        return false;
    }
    // Set before the greeting is read, so that stop() also kills and reaps a helper that starts
    // but greets wrongly.
    m_pid = pid;
    char kind[4];
    quint32 ok = 0;
    QByteArray message;
    // The greeting is "PPH1", a number that is zero on failure, and a message. If reading ends
    // before the message, it stays empty and the log line leaves out the colon.
    if (!readBytes(kind, 4) || std::memcmp(kind, "PPH1", 4) != 0 || !readU32(&ok) || !readBlob(&message) || !ok) {
        qWarning("Piper voices cannot speak: the Piper helper did not start%s%s",
                 message.isEmpty() ? "" : ": ", message.constData());
        stop();
        m_broken = true;
        return false;
    }
    return true;
}

// Sends a request without text or output, and run() drops any audio that comes back. A voice that
// fails here lands in m_failedVoices, so its first real request fails at once.
void PiperSynthesizer::prepare(const QByteArray &voiceName)
{
    const PiperVoiceEntry *voice = find(voiceName);
    if (!voice || m_failedVoices.contains(voice->modelPath) || !ensureRunning())
        return;
    SynthesisRequest empty;
    empty.voiceName = voiceName;
    run(*voice, empty, nullptr);
}

bool PiperSynthesizer::synthesize(const SynthesisRequest &request, SynthesisOutput &output)
{
    const PiperVoiceEntry *voice = find(request.voiceName);
    if (!voice) {
        qWarning("There is no Piper voice %s", request.voiceName.constData());
        return false;
    }
    if (m_failedVoices.contains(voice->modelPath))
        return false;
    bool delivered = false;
    // After a failed run() m_pid tells the cases apart: still set, the helper itself reported an
    // error and a second try is pointless; -1, the connection broke and stop() has cleared it.
    if (ensureRunning() && run(*voice, request, &output, &delivered))
        return true;
    // A helper that went while idle (killed, out of memory) is found
    // gone by this request: once more with a new one. One that went half
    // way through is started again by the next request; this one fails,
    // since part of it may have been heard already.
    if (delivered || m_pid > 0)
        return false;
    return ensureRunning() && run(*voice, request, &output, &delivered);
}

// Returns false in two ways: a broken stream, after stop(), or an error the helper reported, which
// leaves it running for the next request.
bool PiperSynthesizer::run(const PiperVoiceEntry &voice, const SynthesisRequest &request, SynthesisOutput *output,
                           bool *deliveredAny)
{
    // Bit 0 is the end pause and bit 1 the markup, so a request with both sends 3.
    const quint32 flags = (request.endPause ? 1u : 0u) | (request.ssml ? 2u : 0u);
    // The fields carry no names, so their order and widths are the protocol: model path, JSON
    // path, length factor, flags, text. A change here needs the same change in the helper script.
    const QByteArray message = QByteArrayLiteral("PPR1") + blob(QFile::encodeName(voice.modelPath))
                               + blob(QFile::encodeName(voice.configPath))
                               + raw(lengthFactor(request.wordsPerMinute)) + raw(flags) + blob(request.text);
    if (!writeBytes(message)) {
        stop();
        return false;
    }
    // Once this is false the loop still reads up to the end message. Leaving early would put the
    // rest of this answer in front of the next one.
    bool wanted = output != nullptr;
    bool dummy = false;
    bool &delivered = deliveredAny ? *deliveredAny : dummy;
    bool converterUsed = false;
    for (;;) {
        char kind[4];
        if (!readBytes(kind, 4)) {
            stop();
            return false;
        }
        if (std::memcmp(kind, "PPE1", 4) == 0) {
            quint32 ok = 0;
            QByteArray why;
            if (!readU32(&ok) || !readBlob(&why)) {
                stop();
                return false;
            }
            if (!ok && !m_failedVoices.contains(voice.modelPath)) {
                // Said once: its next sentences fail at once.
                qWarning("Piper voice %s cannot speak: %s", qUtf8Printable(voice.modelPath), why.constData());
                m_failedVoices.insert(voice.modelPath);
            }
            if (wanted && converterUsed) {
                // Fetches the samples the converter still holds back, or the end of the speech
                // would be missing. The size is in bytes, so 400 bytes are 200 samples.
                const QByteArray rest = m_converter->flush();
                output->deliver(QVector<qint16>(reinterpret_cast<const qint16 *>(rest.constData()),
                                                reinterpret_cast<const qint16 *>(rest.constData()) + rest.size() / 2),
                                {});
            }
            // A piece stopped half-way was wanted no more: that is no failure.
            return ok || (delivered && !wanted);
        }
        quint32 rate = 0, count = 0, eventCount = 0;
        // A sample takes two bytes, so the count may reach half of MaxBlob, 33554432.
        if (std::memcmp(kind, "PPC1", 4) != 0 || !readU32(&rate) || !readU32(&count) || count > MaxBlob / 2) {
            stop();
            return false;
        }
        QVector<qint16> samples(count);
        // The limit on events grows with the audio; the extra 1000 lets a chunk with few or no
        // samples carry some. With count bounded above, the sum cannot overflow.
        if (!readBytes(samples.data(), qint64(count) * 2) || !readU32(&eventCount) || eventCount > count + 1000) {
            stop();
            return false;
        }
        QVector<EngineEvent> events;
        for (quint32 i = 0; i < eventCount; ++i) {
            quint32 type = 0;
            qint32 position = 0, length = 0;
            qint64 sample = 0;
            // An event is 20 bytes on the pipe (4 + 4 + 4 + 8), read field by field so that no
            // struct padding comes into it.
            if (!readU32(&type) || !readBytes(&position, 4) || !readBytes(&length, 4) || !readBytes(&sample, 8)) {
                stop();
                return false;
            }
            EngineEvent e;
            e.type = type == 1 ? EngineEvent::Sentence : EngineEvent::Word;
            e.textPosition = position;
            e.length = length;
            e.sample = sample;
            events.append(e);
        }
        // Skipped only after the whole chunk has been read, so the next four bytes are again a
        // message's kind.
        if (!wanted)
            continue;
        if (int(rate) != m_engineRate) {
            // The converter is kept between requests and made anew only when the input rate
            // changes.
            if (!m_converter || m_converterRate != int(rate)) {
                m_converter = m_converters ? m_converters(int(rate)) : nullptr;
                m_converterRate = int(rate);
            }
            if (!m_converter) {
                qWarning("Piper voice %s: its audio at %u Hz cannot be resampled", qUtf8Printable(voice.modelPath), rate);
                wanted = false;
                writeBytes(QByteArrayLiteral("PPX1"));
                continue;
            }
            // Cleared once per request and not per chunk, so that the chunks of one request run on
            // as one stream. A request given up early gets no flush and may leave samples behind.
            if (!converterUsed)
                m_converter->clear();
            converterUsed = true;
            const double ratio = m_converter->ratio();
            // Event positions count samples at the helper's rate and must move with the audio: at
            // a ratio of 2, sample 11025 becomes 22050.
            for (EngineEvent &e : events)
                e.sample = qint64(std::llround(e.sample * ratio));
            const QByteArray pcm = m_converter->convert(samples.constData(), int(samples.size()));
            samples = QVector<qint16>(reinterpret_cast<const qint16 *>(pcm.constData()),
                                      reinterpret_cast<const qint16 *>(pcm.constData()) + pcm.size() / 2);
        }
        // Set before the call, so a chunk the output turns down counts too, and a purge at the
        // first chunk ends as a success.
        delivered = true;
        if (!output->deliver(std::move(samples), std::move(events))) {
            // Not wanted any more (a purge): the helper stops after the
            // sentence it is on, and what it still sends is dropped.
            wanted = false;
            writeBytes(QByteArrayLiteral("PPX1"));
        }
    }
}

// A pipe may hand over less than asked, such as 1 byte and then 3 of a 4-byte kind, so this loops
// until all is there. It waits without a time limit; the end of the stream is a failure, and size
// 0 succeeds without reading.
bool PiperSynthesizer::readBytes(void *data, qint64 size)
{
    auto *at = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::read(m_fromHelper, at, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= got;
    }
    return true;
}

bool PiperSynthesizer::readBlob(QByteArray *bytes)
{
    quint32 size = 0;
    if (!readU32(&size) || size > MaxBlob)
        return false;
    bytes->resize(qsizetype(size));
    return readBytes(bytes->data(), size);
}

// After a failure part of the message may have gone out, so the stream cannot be used further.
bool PiperSynthesizer::writeBytes(const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qint64 size = bytes.size();
    // A helper that has gone must not take the program with it (SIGPIPE).
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    bool ok = true;
    while (size > 0) {
        const ssize_t put = ::write(m_toHelper, at, size_t(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        at += put;
        size -= put;
    }
    if (!ok) {
        // Drop the SIGPIPE the failed write left pending on this thread.
        timespec none{0, 0};
        // The zero timeout returns at once when no signal is pending. This has to come before the
        // old mask is restored, which would let the signal through.
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

// Can be called at any time and more than once, since closed descriptors and a reaped process are
// marked -1. m_broken stays as it is.
void PiperSynthesizer::stop()
{
    if (m_toHelper >= 0)
        ::close(m_toHelper);
    if (m_fromHelper >= 0)
        ::close(m_fromHelper);
    m_toHelper = m_fromHelper = -1;
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Collects the killed process so that it does not stay as a zombie; repeated when a signal
        // interrupts the wait.
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = -1;
}
