#pragma once

#include "SpeechVoiceInfo.h"
#include "SynthesisRequest.h"

#include <QList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The one synthesis worker of the process. espeak-ng keeps process-wide
// state and is not thread-safe, so a single thread owns the library and
// serves the requests of every voice in the order they come; each request
// carries its voice's own voice name, rate and pitch. Voices share the
// worker through shared(); it stops at the end of the process. The
// library is initialised on the worker: shared() returns at once, and what
// needs the library's answers (voices, sample rate) waits for them.
class SpeechEngine
{
public:
    static std::shared_ptr<SpeechEngine> shared();
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine &) = delete;
    SpeechEngine &operator=(const SpeechEngine &) = delete;

    bool isAvailable() const { waitUntilInitialized(); return m_sampleRate > 0; }
    int sampleRate() const { waitUntilInitialized(); return m_sampleRate > 0 ? m_sampleRate : 22050; }
    // German and its variants first, then the other languages.
    const QList<SpeechVoiceInfo> &voices() const { waitUntilInitialized(); return m_voices; }

    void submit(SynthesisRequest request);

private:
    SpeechEngine();
    void run();
    void initialize();
    // The voices and the sample rate are written once, before m_initialized.
    void waitUntilInitialized() const;
    void synthesize(const SynthesisRequest &request);

    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    std::deque<SynthesisRequest> m_requests;
    bool m_stopping = false;
    bool m_initialized = false;

    int m_sampleRate = 0;
    QList<SpeechVoiceInfo> m_voices;
    // Settings last handed to espeak-ng; the worker thread alone touches them.
    QByteArray m_currentVoice;
    int m_currentRate = -1;
    int m_currentPitch = -1;
    int m_currentPunctuation = -1;
};
