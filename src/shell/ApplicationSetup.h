#pragma once

class QApplication;

// What the process sets up around its QApplication, in one place, so the
// program and its start-up benchmark start the same way.
namespace ApplicationSetup {

// Before the QApplication exists: what the web engine needs of the process.
void beforeApplication();

// Right after: the speech engine's start, names, the German locale and
// Qt's German catalogues, and a process that outlives hidden windows.
void configure(QApplication &app);

} // namespace ApplicationSetup
