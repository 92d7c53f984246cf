/*
 * Keeps one plugin connection for the process and routes its events to whoever spoke the message.
 * A detached thread loads the plugin, opens it and lists the voices, then publishes the result
 * under m_mutex and wakes those who wait. speak() records the owner under the message's number,
 * and onEvent(), on the library's thread, finds the owner there and queues the call to its
 * context. Calls into the backend are made with the mutex released, on a copied pointer, since
 * onEvent() takes the same mutex.
 */
#include "DispatcherService.h"

#include "ProgramPlugins.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <thread>

DispatcherService &DispatcherService::shared()
{
    // Never destroyed: its thread may still wait for speech-dispatcher when
    // the program ends.
    static DispatcherService *service = new DispatcherService;
    return *service;
}

void DispatcherService::start()
{
    {
        // Tested and set under one lock, so of two callers at once only one starts the thread.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_started)
            return;
        m_started = true;
    }
    // Nobody joins this thread; its use of this stays valid because the service is never
    // destroyed.
    std::thread([this] { connectNow(); }).detach();
}

QString DispatcherService::socketPath()
{
    // libspeechd's own rule: SPEECHD_ADDRESS, else the user's runtime folder.
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    // The prefix is 12 characters long: "unix_socket:/run/a.sock" gives "/run/a.sock".
    if (address.startsWith(QLatin1String("unix_socket:")))
        return address.mid(12);
    if (!address.isEmpty())
        return QString();   // another method: the library is asked
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QString();
    return runtime + QStringLiteral("/speech-dispatcher/speechd.sock");
}

void DispatcherService::connectNow()
{
    QString error;
    // No socket, no speech-dispatcher: the plugin and its libraries are not
    // loaded for nothing.
    const QString socket = socketPath();
    // An empty path means unknown, not absent, so the plugin is then loaded and asked. A socket
    // file that exists only allows the attempt; open() decides.
    const bool absent = !socket.isEmpty() && !QFileInfo(socket).exists();
    DispatcherBackend *backend = absent ? nullptr
                                        : ProgramPlugins::loadAs<DispatcherBackend>(
                                              ProgramPlugins::searchDirectories(),
                                              QStringLiteral(VORLESA_DISPATCHER_PLUGIN), &error);
    if (absent)
        error = QStringLiteral("no socket at ") + socket;
    QList<DispatcherVoiceInfo> voices;
    // A backend that fails to open is dropped, so a non-null m_backend has been opened at least
    // once.
    if (backend && backend->open([this](const DispatcherEvent &event) { onEvent(event); }, &error))
        voices = listed(backend->voices());
    else
        backend = nullptr;
    if (!backend)
        qInfo("speech-dispatcher: not available (%s)", qPrintable(error));
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> callbacks;
    {
        // Published in one step: whoever sees m_settled set also sees the final backend and
        // voices. The callbacks are taken out here to be queued without the lock, and none can be
        // added later, because whenSettled() then calls at once.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_backend = backend;
        m_voices = voices;
        m_settled = true;
        callbacks.swap(m_whenSettled);
    }
    m_settledChanged.notify_all();
    // A context deleted in the meantime reads as null here, and its callback is dropped.
    for (auto &[context, callback] : callbacks)
        if (context)
            QMetaObject::invokeMethod(context, callback, Qt::QueuedConnection);
}

bool DispatcherService::isSettled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_settled;
}

void DispatcherService::whenSettled(QObject *context, std::function<void()> callback)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The test and the insertion share one lock; otherwise connectNow() could empty the list
        // between them and the callback would never run.
        if (!m_settled) {
            m_whenSettled.emplace_back(context, std::move(callback));
            return;
        }
    }
    // Runs directly in the caller, with the lock released, so the callback may call voices() or
    // other locking methods.
    callback();
}

void DispatcherService::waitUntilSettled() const
{
    // Without a start the wait might never end. It comes before the lock because start() takes the
    // same non-recursive mutex.
    const_cast<DispatcherService *>(this)->start();
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition covers both a service settled before the wait and a spurious wake-up.
    m_settledChanged.wait(lock, [this] { return m_settled; });
}

QList<DispatcherVoiceInfo> DispatcherService::voices() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_voices;
}

bool DispatcherService::isConnected() const
{
    DispatcherBackend *backend = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        backend = m_backend;
    }
    return backend && backend->isConnected();
}

bool DispatcherService::ensureConnected()
{
    DispatcherBackend *backend = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        backend = m_backend;
    }
    if (!backend)
        return false;
    if (backend->isConnected())
        return true;
    QString error;
    // Opens the same backend again with the same listener. The voices are not listed anew:
    // voices() keeps those of the first connection.
    return backend->open([this](const DispatcherEvent &event) { onEvent(event); }, &error);
}

QList<DispatcherVoiceInfo> DispatcherService::listed(const QList<DispatcherVoiceInfo> &all)
{
    const auto isVariant = [](const DispatcherVoiceInfo &v) {
        return !v.variant.isEmpty() && v.variant.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0;
    };
    // Two passes, because a variant may come before its module's first own voice. With "German"
    // (none) and "German+Annie" (Annie) in one module, only "German" is kept.
    QSet<QString> withOwnVoice;
    for (const DispatcherVoiceInfo &v : all)
        if (!isVariant(v))
            withOwnVoice.insert(v.module);
    QList<DispatcherVoiceInfo> list;
    QSet<QString> seen;
    for (const DispatcherVoiceInfo &v : all) {
        if (isVariant(v) && withOwnVoice.contains(v.module))
            continue;
        // The first voice of a module and name wins, whatever the language of the later ones; the
        // same name in two modules stays twice.
        const QString key = v.module + QLatin1Char('/') + v.name;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        list.append(v);
    }
    return list;
}

int DispatcherService::speak(Owner *owner, const DispatcherVoiceInfo &voice, int rate, int volume,
                             const QByteArray &ssml)
{
    DispatcherBackend *backend = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        backend = m_backend;
    }
    if (!backend)
        return -1;
    // Not under the lock: the library's thread delivers events meanwhile.
    const int message = backend->speak(voice, rate, volume, ssml);
    if (message < 0)
        return -1;
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Registering the owner and handing on the early events happen under one lock, so no event
    // falls between them and the early ones are queued ahead of those onEvent() sends.
    m_owners[message] = owner;
    // Messages are numbered upwards and spoken from one thread, the UI's:
    // early events of a lower number are of messages no one waits for.
    std::vector<DispatcherEvent> early;
    for (const DispatcherEvent &event : m_early)
        if (event.message == message)
            early.push_back(event);
    // With message 7 and early events of 5, 7 and 8, those of 7 are delivered, 5 and 7 are
    // removed, and 8 stays for its own speak().
    m_early.erase(std::remove_if(m_early.begin(), m_early.end(),
                                 [message](const DispatcherEvent &event) { return event.message <= message; }),
                  m_early.end());
    for (const DispatcherEvent &event : early)
        QMetaObject::invokeMethod(owner->context(), [owner, event] { owner->onEvent(event); }, Qt::QueuedConnection);
    return message;
}

bool DispatcherService::cancel()
{
    DispatcherBackend *backend = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        backend = m_backend;
    }
    // The owners stay registered, so they still hear the events that the cancelling brings.
    return backend && backend->cancel();
}

void DispatcherService::forget(Owner *owner)
{
    // Waits for an onEvent() that is just using the owner, so an owner must call this before it is
    // destroyed. Later events of its messages find no entry and are treated as early ones.
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_owners.begin(); it != m_owners.end();)
        it = it->second == owner ? m_owners.erase(it) : std::next(it);
}

void DispatcherService::onEvent(const DispatcherEvent &event)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_owners.find(event.message);
    if (it == m_owners.end()) {
        // Kept for speak() to hand on; a few at most, but bounded all the same.
        if (m_early.size() < 64)
            m_early.push_back(event);
        return;
    }
    Owner *owner = it->second;
    // Under the lock: the owner cannot go before the call is queued, and a
    // call queued for an object that has gone is dropped.
    QMetaObject::invokeMethod(owner->context(), [owner, event] { owner->onEvent(event); }, Qt::QueuedConnection);
    // These kinds close a message, so its entry goes; Begin and Mark leave it for the events to
    // come.
    if (event.kind == DispatcherEvent::End || event.kind == DispatcherEvent::Cancel)
        m_owners.erase(it);
}
