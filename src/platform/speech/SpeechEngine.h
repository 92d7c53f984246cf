#pragma once

#include "SpeechVoiceInfo.h"
#include "SynthesisRequest.h"

#include <QList>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class SpeechBackend;
class SpeechSynthesizer;

// The one synthesis worker of the process. The synthesis library keeps
// process-wide state and is not thread-safe, so a single thread owns it
// and serves the requests of every voice in the order they come; each
// request carries its voice's own voice name, rate and pitch. Voices share
// the worker through shared(); it stops at the end of the process.
//
// The worker first loads the back end's plugin, then initialises the
// library: shared() returns at once, and what needs the back end or the
// library's answers (voices, sample rate) waits for them. Without the
// plugin there is no back end and no voice; the reason goes to qWarning.
class SpeechEngine
{
public:
    static std::shared_ptr<SpeechEngine> shared();
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine &) = delete;
    SpeechEngine &operator=(const SpeechEngine &) = delete;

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
    // The back end is written once, before m_loaded; the voices and the
    // sample rate once, before m_initialized.
    void waitUntilInitialized() const;
    void synthesize(const SynthesisRequest &request);

    const QStringList m_pluginDirs;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    std::deque<SynthesisRequest> m_requests;
    bool m_stopping = false;
    bool m_loaded = false;
    bool m_initialized = false;

    SpeechBackend *m_backend = nullptr;
    // The worker thread alone uses it.
    std::unique_ptr<SpeechSynthesizer> m_synthesizer;
    int m_sampleRate = 0;
    QList<SpeechVoiceInfo> m_voices;
};
