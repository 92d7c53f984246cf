/*
 * Starts a helper program joined to this one by a socket pair and has it do the synthesis.
 * initialize() spawns it and waits for its greeting; synthesize() then sends a request and passes
 * each chunk to the output until the end message. Both block while they wait. Broken connections
 * and refused chunks end in stop(), after which requests fail until initialize() is called again.
 */
#include "SynthesizerProcess.h"

#include "SynthesisOutput.h"
#include "SynthesisPipe.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

QString SynthesizerProcess::helperProgram()
{
    // Beside the module that holds this code: the plugin, or a test.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&SynthesizerProcess::helperProgram), &info) || !info.dli_fname)
        return QString();
    const QString program = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath()
                            + QStringLiteral("/vorlesa-synthesizer");
    return QFileInfo(program).isExecutable() ? program : QString();
}

SynthesizerProcess::SynthesizerProcess(QString program) : m_program(std::move(program)) {}

SynthesizerProcess::~SynthesizerProcess()
{
    stop();
}

bool SynthesizerProcess::initialize()
{
    stop();
    if (m_program.isEmpty())
        return false;
    int sockets[2];
    // Close-on-exec keeps both ends out of other programs started from here; the helper gets its
    // end through the dup2 below.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's end on descriptor 3 (dup2 drops its close-on-exec).
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 3);
    // Nothing else of the program's (its display, its sound server).
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    const QByteArray program = QFile::encodeName(m_program);
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    // This side's copy of the helper's end is closed next: were it kept open, the death of the
    // helper would not show as end of input here.
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (spawned != 0) {
        ::close(sockets[0]);
        return false;
    }
    // Both are stored before the greeting is read, since stop() needs them to clean up if it
    // fails.
    m_socket = sockets[0];
    m_pid = pid;
    SynthesisPipe pipe(m_socket);
    if (!pipe.readHello(&m_sampleRate) || m_sampleRate <= 0) {
        stop();
        return false;
    }
    return true;
}

bool SynthesizerProcess::synthesize(const SynthesisRequest &request, SynthesisOutput &output)
{
    if (m_socket < 0)
        return false;
    // A new pipe for each request loses nothing, as the helper sends only in answer to a request
    // and the last answer was read to its end.
    SynthesisPipe pipe(m_socket);
    if (!pipe.writeRequest(request)) {
        stop();
        return false;
    }
    for (;;) {
        SynthesisPipe::Kind kind = SynthesisPipe::End;
        QVector<qint16> samples;
        QVector<EngineEvent> events;
        bool ok = false;
        if (!pipe.readAnswer(&kind, &samples, &events, &ok)) {
            stop();
            return false;
        }
        // A failed result concerns this request alone: the process keeps running and can take the
        // next one.
        if (kind == SynthesisPipe::End)
            return ok;
        if (!output.deliver(std::move(samples), std::move(events))) {
            // Not wanted any more (a purge): the rest of this piece would
            // come all the same, and what follows is not wanted either.
            stop();
            return true;
        }
    }
}

void SynthesizerProcess::stop()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    // The check matters: kill() with -1 would signal every process it is allowed to.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Waiting reaps the child, which would otherwise remain as a zombie. A signal may
        // interrupt the wait, so it is repeated.
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = -1;
}
