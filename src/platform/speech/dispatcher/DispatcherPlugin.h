#pragma once

#include "DispatcherBackend.h"

#include <QObject>

#include <mutex>

#include <libspeechd.h>

// speech-dispatcher through libspeechd: one connection for the process, in
// SSML mode, with every notification on. The library's callbacks carry no
// context, so the one plugin object stands behind them.
class DispatcherPlugin : public QObject, public DispatcherBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DispatcherBackend_iid)
    Q_INTERFACES(DispatcherBackend)
public:
    using QObject::QObject;
    ~DispatcherPlugin() override;

    bool open(const Listener &listener, QString *error) override;
    QList<DispatcherVoiceInfo> voices() override;
    int speak(const DispatcherVoiceInfo &voice, int rate, int volume, const QByteArray &ssml) override;
    bool cancel() override;
    bool isConnected() override;

    // The library's callbacks.
    static void deliver(size_t message, int kind, const char *mark);

private:
    std::mutex m_mutex;   // the settings last sent
    SPDConnection *m_connection = nullptr;
    Listener m_listener;
    QString m_module;
    QString m_voice;
    int m_rate = 0;
    int m_volume = 100;
    bool m_settingsSent = false;
};
