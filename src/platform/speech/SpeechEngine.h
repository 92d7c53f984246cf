#pragma once

#include "SpeechVoiceInfo.h"
#include "SynthesisRequest.h"

#include <QList>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class PiperSynthesizer;
class SpeechBackend;
class SpeechSynthesizer;

// The one synthesis worker of the process. The synthesis library keeps
// process-wide state and is not thread-safe, so a single thread owns it
// and serves the requests of every voice in the order they come; each
// request carries its voice's own voice name, rate and pitch. Voices share
// the worker through shared(); it stops at the end of the process.
//
// The worker loads the back end's plugin, then initialises the library,
// once requestLoad() asks for it or something needs them: shared() returns
// at once, and what needs the back end or the library's answers (voices,
// sample rate) starts the load and waits for it. The program asks for the
// load once its main window is on screen: loading thirty libraries while
// the window is built would hold up every library load of its own.
// Without the plugin there is no back end and no voice; the reason goes to
// qWarning.
//
// The Piper voices of the voice folder follow espeak-ng's in the voice
// list, their names "piper:" and the model's path; their requests go to
// the Piper synthesizer, whose audio comes at the engine's sample rate.
class SpeechEngine
{
public:
    static std::shared_ptr<SpeechEngine> shared();
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine &) = delete;
    SpeechEngine &operator=(const SpeechEngine &) = delete;

    // Starts loading the back end and the library; returns at once.
    void requestLoad() const;
    // The folder the Piper voices are found in, read when the engine
    // loads; empty: PiperVoiceFolder::defaultFolder().
    void setPiperVoiceFolder(const QString &folder);
    // Whether the voices and the sample rate are known, without waiting.
    bool isInitialized() const;
    // Starts the load if need be and waits for its end.
    void waitUntilInitialized() const;
    // Called once the engine is initialised: on the worker thread when that
    // is still to come, at once on the caller's thread when it is done.
    void whenInitialized(std::function<void()> callback);

    // The back end's factories, or null when its plugin did not load.
    SpeechBackend *backend() const;
    bool isAvailable() const { waitUntilInitialized(); return m_sampleRate > 0; }
    int sampleRate() const { waitUntilInitialized(); return m_sampleRate > 0 ? m_sampleRate : 22050; }
    // German and its variants first, then the other languages.
    const QList<SpeechVoiceInfo> &voices() const { waitUntilInitialized(); return m_voices; }

    void submit(SynthesisRequest request);

private:
    SpeechEngine();
    void run();
    void loadBackend();
    void initialize();
    void addPiperVoices();
    // The back end is written once, before m_loaded; the voices and the
    // sample rate once, before m_initialized.
    void synthesize(const SynthesisRequest &request);

    const QStringList m_pluginDirs;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    std::deque<SynthesisRequest> m_requests;
    bool m_stopping = false;
    mutable bool m_loadRequested = false;
    bool m_loaded = false;
    bool m_initialized = false;

    SpeechBackend *m_backend = nullptr;
    // The worker thread alone uses it.
    std::unique_ptr<SpeechSynthesizer> m_synthesizer;
    // The synthesizers started afresh for sessions (files) still open; one
    // that could not start is kept as null, and its session speaks through
    // m_synthesizer.
    std::map<quint64, std::unique_ptr<SpeechSynthesizer>> m_isolated;
    int m_sampleRate = 0;
    QList<SpeechVoiceInfo> m_voices;
    std::vector<std::function<void()>> m_whenInitialized;
    QString m_piperFolder;
    std::unique_ptr<PiperSynthesizer> m_piper;
};
