#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtPlugin>

#include <functional>

// A voice of speech-dispatcher: one of an output module's voices.
struct DispatcherVoiceInfo
{
    QString module;     // "espeak-ng", "pico"
    QString name;       // the module's name of the voice ("German")
    QString language;   // "de", "en-US"
    QString variant;    // "none" for a voice of its own
};

// What speech-dispatcher says of a message as it is spoken.
struct DispatcherEvent
{
    enum Kind { Begin, End, Cancel, Mark };
    Kind kind = Begin;
    int message = -1;
    QString mark;   // the name of the mark reached
};

// The entry point of the speech-dispatcher plugin, which alone links
// libspeechd: the program reaches speech-dispatcher through it, loaded on
// a thread of its own once the main window is on screen.
//
// Events come on the library's own thread, through the listener given to
// open(); every other call may come from any thread.
class DispatcherBackend
{
public:
    using Listener = std::function<void(const DispatcherEvent &event)>;

    virtual ~DispatcherBackend() = default;

    // Connects to the user's running speech-dispatcher (SPEECHD_ADDRESS,
    // else its default socket); it is not started for us. False, with why,
    // when there is none.
    virtual bool open(const Listener &listener, QString *error) = 0;
    // Every output module's voices, in the modules' order.
    virtual QList<DispatcherVoiceInfo> voices() = 0;
    // Queues an SSML message with that voice; rate and volume in
    // speech-dispatcher's -100..100. The message's number, or -1.
    virtual int speak(const DispatcherVoiceInfo &voice, int rate, int volume, const QByteArray &ssml) = 0;
    // Ends the message being spoken and drops the queued ones.
    virtual bool cancel() = 0;
    // False once speech-dispatcher has gone (its end of the socket closed).
    virtual bool isConnected() = 0;
};

#define DispatcherBackend_iid "org.vorlesa.DispatcherBackend/1"
Q_DECLARE_INTERFACE(DispatcherBackend, DispatcherBackend_iid)
