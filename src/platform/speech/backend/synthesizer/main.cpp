// vorlesa-synthesizer: espeak-ng in a process of its own, for speech that
// must come out the same every time (a file): the library keeps state from
// one text to the next (its pitch's flutter, its gain), so in a process
// that has spoken before, the same text sounds a little different and
// lasts a little longer or shorter. The engine starts one afresh for each
// file and speaks through it over the socket on descriptor 3.
#include "EspeakSynthesizer.h"
#include "SynthesisOutput.h"
#include "SynthesisPipe.h"

#include <csignal>

namespace {

constexpr int SocketFd = 3;

// Hands the audio on in runs of some length: a message for every short
// run of the library's would wake the engine for each of them.
class PipeOutput : public SynthesisOutput
{
public:
    static constexpr qsizetype RunSamples = 1 << 15;

    explicit PipeOutput(SynthesisPipe &pipe) : m_pipe(pipe) {}
    bool deliver(QVector<qint16> samples, QVector<EngineEvent> events) override
    {
        m_samples += samples;
        m_events += events;
        if (m_samples.size() >= RunSamples)
            flush();
        return !m_broken;
    }
    // What is held goes out; false once the engine has gone.
    bool flush()
    {
        if (!m_broken && (!m_samples.isEmpty() || !m_events.isEmpty()) && !m_pipe.writeChunk(m_samples, m_events))
            m_broken = true;
        m_samples.clear();
        m_events.clear();
        return !m_broken;
    }

private:
    SynthesisPipe &m_pipe;
    QVector<qint16> m_samples;
    QVector<EngineEvent> m_events;
    bool m_broken = false;
};

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    SynthesisPipe pipe(SocketFd);
    EspeakSynthesizer synthesizer;
    const bool started = synthesizer.initialize();
    if (!pipe.writeHello(started ? synthesizer.sampleRate() : 0) || !started)
        return 1;
    SynthesisRequest request;
    while (pipe.readRequest(&request)) {
        PipeOutput output(pipe);
        const bool ok = synthesizer.synthesize(request, output);
        if (!output.flush() || !pipe.writeEnd(ok))
            return 1;
    }
    return 0;
}
