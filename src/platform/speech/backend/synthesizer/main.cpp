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

class PipeOutput : public SynthesisOutput
{
public:
    explicit PipeOutput(SynthesisPipe &pipe) : m_pipe(pipe) {}
    bool deliver(QVector<qint16> samples, QVector<EngineEvent> events) override
    {
        if (!m_broken && !m_pipe.writeChunk(samples, events))
            m_broken = true;
        return !m_broken;
    }
    bool broken() const { return m_broken; }

private:
    SynthesisPipe &m_pipe;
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
        if (output.broken() || !pipe.writeEnd(ok))
            return 1;
    }
    return 0;
}
