#pragma once

// Qt's raster engine cuts every fill of 96 lines (or line pixels) and more
// into parts that run on Qt's global thread pool while the painting thread
// waits for them. The window's first paint has several such fills (the
// text box's scroll bar, the tool bar's lines), for which the pool would
// start six threads: waking and starting them takes longer than the
// fills. Held, the pool keeps to one thread, which does the parts one
// after the other.
class FillThreads
{
public:
    // Until release(), the global pool keeps to one thread.
    static void hold();

    // The global pool as it was before hold(); nothing without a hold.
    static void release();

private:
    static int s_heldFrom;
};
