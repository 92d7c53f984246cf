#pragma once

// Process-wide preparation the web engine needs before the QApplication
// exists.
namespace WebEngineEnvironment {

// Shares OpenGL contexts between windows, as the engine requires, and turns
// the engine's sandbox off only when the program runs as root (the engine
// refuses to start as root with it). Call it first thing in main().
void prepare();

// True when the process runs with root's user id.
bool runningAsRoot();

} // namespace WebEngineEnvironment
