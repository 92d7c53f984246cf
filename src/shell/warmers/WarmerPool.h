#pragma once

class QThreadPool;

// The threads of the start-up's warmers (the session bus, the font
// catalogue, the image formats): a pool of their own, apart from Qt's
// global pool, which the window's first paint has to itself (FillThreads).
namespace WarmerPool {

// The pool, made on first use and owned by the application, whose end
// waits for it.
QThreadPool *instance();

} // namespace WarmerPool
