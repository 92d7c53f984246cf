#pragma once

#include "DispatcherBackend.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The process's one connection to speech-dispatcher. start() loads the
// plugin and connects on a thread of its own, so neither the program's
// start nor a desktop without speech-dispatcher waits for it; once that
// is over (connected with the voices listed, or failed) the service is
// settled. Messages are spoken for an owner, which gets their events as
// queued calls of onEvent on its own thread.
class DispatcherService
{
public:
    // What hears a message's events; it unregisters before it goes.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual QObject *context() = 0;
        virtual void onEvent(const DispatcherEvent &event) = 0;
    };

    static DispatcherService &shared();

    // Starts connecting, once; returns at once.
    void start();
    bool isSettled() const;
    // Runs callback on context's thread once settled (at once when it is).
    void whenSettled(QObject *context, std::function<void()> callback);
    // Waits until settled.
    void waitUntilSettled() const;

    // The voices the list offers: each module's own voices, without the
    // variants ("German+Annie") that espeak-ng offers by the thousand; a
    // module whose every voice is a variant keeps them all. Empty until
    // settled and without speech-dispatcher.
    QList<DispatcherVoiceInfo> voices() const;
    bool isConnected() const;
    // Connected, or connected again to a speech-dispatcher that has come
    // back since it went; false when there is none.
    bool ensureConnected();

    // The message's number, or -1.
    int speak(Owner *owner, const DispatcherVoiceInfo &voice, int rate, int volume, const QByteArray &ssml);
    bool cancel();
    void forget(Owner *owner);

    // The socket libspeechd would connect to; empty for an address that is
    // no socket of this machine's file system.
    static QString socketPath();
    // The listing rule, on its own for the tests.
    static QList<DispatcherVoiceInfo> listed(const QList<DispatcherVoiceInfo> &all);

private:
    DispatcherService() = default;
    void connectNow();
    void onEvent(const DispatcherEvent &event);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_settledChanged;
    bool m_started = false;
    bool m_settled = false;
    DispatcherBackend *m_backend = nullptr;
    QList<DispatcherVoiceInfo> m_voices;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_whenSettled;
    std::map<int, Owner *> m_owners;
    // Events that came before speak() knew their message's number.
    std::vector<DispatcherEvent> m_early;
};
