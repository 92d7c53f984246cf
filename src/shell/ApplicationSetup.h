#pragma once

class QApplication;

// What the process sets up around its QApplication, in one place, so the
// program and its start-up benchmark start the same way.
namespace ApplicationSetup {

// First of all, before any thread is started: the heap's arenas.
void beforeThreads();

// Before the QApplication exists: what the web engine needs of the
// process, and XWayland rather than Wayland (see WindowSystem).
void beforeApplication();

// Right after: names, the German locale and Qt's German catalogues, a
// process that outlives hidden windows, the style and the window icon.
void configure(QApplication &app);

} // namespace ApplicationSetup
