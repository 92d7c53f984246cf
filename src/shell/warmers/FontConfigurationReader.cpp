#include "FontConfigurationReader.h"

#include <fontconfig/fontconfig.h>
#include <sched.h>
#include <sys/resource.h>

namespace {

// Every core the process may use but the given one; empty when that one is
// all there is.
cpu_set_t coresOtherThan(int core)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (core < 0 || sched_getaffinity(0, sizeof cores, &cores) != 0)
        CPU_ZERO(&cores);
    else
        CPU_CLR(core, &cores);
    return cores;
}

} // namespace

FontConfigurationReader::FontConfigurationReader()
    : m_thread([others = coresOtherThan(sched_getcpu())] {
        // Off the interface thread's core, where the scheduler tends to put
        // a new thread: there it would hold up each answer from the X
        // server. The nice value is the calling thread's own on Linux.
        if (CPU_COUNT(&others) > 0)
            sched_setaffinity(0, sizeof others, &others);
        setpriority(PRIO_PROCESS, 0, 10);
        FcInit();
    })
{
}

FontConfigurationReader::~FontConfigurationReader()
{
    m_thread.join();
}
