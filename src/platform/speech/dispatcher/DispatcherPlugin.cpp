/*
 * Speaks SSML over one libspeechd connection and reports the progress of each message to a
 * listener. open has to succeed first: until then speak returns -1 and voices gives an empty list.
 * voices, speak and cancel share m_mutex, because module, voice, rate and volume are state of the
 * connection and not of a single message. Events come the other way, from the library through
 * onEvent or onMark to deliver, which finds the object through g_plugin.
 */
#include "DispatcherPlugin.h"

#include <libspeechd.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>

namespace {

// Atomic because the library's callbacks read it on the library's own thread, while open and the
// destructor set it on the caller's.
std::atomic<DispatcherPlugin *> g_plugin{nullptr};

// A write to a speech-dispatcher that has just gone raises SIGPIPE, which
// would end the program: while the library writes, the signal is blocked
// on this thread and one it raised is taken back.
class PipeGuard
{
public:
    PipeGuard()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    }
    ~PipeGuard()
    {
        // The order matters: a pending signal is taken while it is still blocked, since restoring
        // the old mask first would deliver it.
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            // A zero timeout makes this a poll, so the destructor cannot hang here.
            const timespec none{0, 0};
            sigtimedwait(&pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_old;
};

void onEvent(size_t message, size_t, SPDNotificationType type)
{
    DispatcherPlugin::deliver(message, int(type), nullptr);
}

void onMark(size_t message, size_t, SPDNotificationType, char *mark)
{
    DispatcherPlugin::deliver(message, SPD_EVENT_INDEX_MARK, mark);
}

} // namespace

DispatcherPlugin::~DispatcherPlugin()
{
    if (g_plugin == this)
        g_plugin = nullptr;
    if (m_connection) {
        PipeGuard guard;
        spd_close(m_connection);
    }
}

// Runs on the library's thread, so the listener is called on that thread too.
void DispatcherPlugin::deliver(size_t message, int kind, const char *mark)
{
    DispatcherPlugin *plugin = g_plugin;
    if (!plugin || !plugin->m_listener)
        return;
    DispatcherEvent event;
    // The number spd_say gave for the message, which speak returned: a listener can match the
    // event to its text by it.
    event.message = int(message);
    switch (kind) {
    case SPD_EVENT_BEGIN: event.kind = DispatcherEvent::Begin; break;
    case SPD_EVENT_END: event.kind = DispatcherEvent::End; break;
    case SPD_EVENT_CANCEL: event.kind = DispatcherEvent::Cancel; break;
    case SPD_EVENT_INDEX_MARK:
        event.kind = DispatcherEvent::Mark;
        event.mark = QString::fromUtf8(mark ? mark : "");
        break;
    default: return;   // pause and resume: the voice does its own
    }
    plugin->m_listener(event);
}

bool DispatcherPlugin::open(const Listener &listener, QString *error)
{
    // A live connection is kept with the listener it was opened with; the one passed now is not
    // stored.
    if (m_connection && isConnected())
        return true;
    // A connection whose server has gone is left as it is: closing it
    // would wait for an answer that never comes.
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = nullptr;
        // A new connection knows none of the earlier settings, so the next speak has to send all
        // four.
        m_settingsSent = false;
    }
    PipeGuard guard;
    char *why = nullptr;
    // The default address: SPEECHD_ADDRESS, else the user's socket. Only a
    // running speech-dispatcher is used: without one the program has its
    // own voices, and starting one would cost a second.
    SPDConnection *connection = spd_open2("vorlesa", "main", nullptr, SPD_MODE_THREADED, nullptr, 0, &why);
    if (!connection) {
        if (error)
            *error = QString::fromUtf8(why ? why : "no connection");
        free(why);
        return false;
    }
    free(why);
    // Listener, plugin pointer and callbacks are in place before the notifications are switched
    // on, so the first event already finds its way.
    m_listener = listener;
    g_plugin = this;
    connection->callback_begin = onEvent;
    connection->callback_end = onEvent;
    connection->callback_cancel = onEvent;
    connection->callback_im = onMark;
    if (spd_set_notification_on(connection, SPD_BEGIN) != 0 || spd_set_notification_on(connection, SPD_END) != 0
        || spd_set_notification_on(connection, SPD_CANCEL) != 0
        || spd_set_notification_on(connection, SPD_INDEX_MARKS) != 0
        || spd_set_data_mode(connection, SPD_DATA_SSML) != 0) {
        if (error)
            *error = QStringLiteral("speech-dispatcher refused the notifications");
        spd_close(connection);
        g_plugin = nullptr;
        return false;
    }
    // Stored only once fully set up: after a failed open the pointer stays null and the other
    // methods turn the call down.
    m_connection = connection;
    return true;
}

QList<DispatcherVoiceInfo> DispatcherPlugin::voices()
{
    QList<DispatcherVoiceInfo> list;
    if (!m_connection || !isConnected())
        return list;
    PipeGuard guard;
    // Held for the whole listing, so that no speak runs while a module is selected only to ask for
    // its voices.
    const std::lock_guard<std::mutex> lock(m_mutex);
    char **modules = spd_list_modules(m_connection);
    for (int m = 0; modules && modules[m]; ++m) {
        if (spd_set_output_module(m_connection, modules[m]) != 0)
            continue;
        SPDVoice **voices = spd_list_synthesis_voices(m_connection);
        for (int v = 0; voices && voices[v]; ++v) {
            DispatcherVoiceInfo info;
            info.module = QString::fromUtf8(modules[m]);
            info.name = QString::fromUtf8(voices[v]->name ? voices[v]->name : "");
            info.language = QString::fromUtf8(voices[v]->language ? voices[v]->language : "");
            info.variant = QString::fromUtf8(voices[v]->variant ? voices[v]->variant : "");
            // speak selects a voice by its name, so one without a name could not be chosen.
            if (!info.name.isEmpty())
                list.append(info);
        }
        if (voices)
            free_spd_voices(voices);
    }
    if (modules) {
        for (int m = 0; modules[m]; ++m)
            free(modules[m]);
        free(modules);
    }
    m_settingsSent = false;   // the module was changed for the listing
    return list;
}

// Returns the message's number, or -1 on failure. Each setting is remembered only after the server
// took it, so one that was refused is sent again by the next call.
int DispatcherPlugin::speak(const DispatcherVoiceInfo &voice, int rate, int volume, const QByteArray &ssml)
{
    if (!m_connection || !isConnected())
        return -1;
    PipeGuard guard;
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Only what changed is sent again: each setting is a round trip.
    if (!m_settingsSent || m_module != voice.module) {
        if (spd_set_output_module(m_connection, voice.module.toUtf8().constData()) != 0)
            return -1;
        m_module = voice.module;
        // Forgetting the voice makes the check below send it again, even if the new module has one
        // of the same name.
        m_voice.clear();
    }
    if (!m_settingsSent || m_voice != voice.name) {
        if (spd_set_synthesis_voice(m_connection, voice.name.toUtf8().constData()) != 0)
            return -1;
        m_voice = voice.name;
    }
    // For example, after a message at rate 0 and volume 100, the same voice at rate 20 and volume
    // 100 sends just the rate and then the text.
    if (!m_settingsSent || m_rate != rate) {
        if (spd_set_voice_rate(m_connection, rate) != 0)
            return -1;
        m_rate = rate;
    }
    if (!m_settingsSent || m_volume != volume) {
        if (spd_set_volume(m_connection, volume) != 0)
            return -1;
        m_volume = volume;
    }
    m_settingsSent = true;
    return spd_say(m_connection, SPD_TEXT, ssml.constData());
}

bool DispatcherPlugin::cancel()
{
    if (!m_connection || !isConnected())
        return false;
    PipeGuard guard;
    const std::lock_guard<std::mutex> lock(m_mutex);
    return spd_cancel(m_connection) == 0;
}

bool DispatcherPlugin::isConnected()
{
    if (!m_connection)
        return false;
    pollfd fd{m_connection->socket, POLLRDHUP, 0};
    // The zero timeout only looks at the socket and never waits. A failed poll, such as an
    // interrupted one, says nothing about the server, so the connection counts as alive.
    if (poll(&fd, 1, 0) < 0)
        return true;
    return !(fd.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL));
}
