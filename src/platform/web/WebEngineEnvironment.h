#pragma once

// What the web engine needs of the process.
namespace WebEngineEnvironment {

// Turns the engine's sandbox off only when the program runs as root (the
// engine refuses to start as root with it). Call it first thing in main(),
// before the application exists.
void prepare();

// Gives the process the OpenGL context that the engine's contexts share,
// unless it has one, and has the contexts of widgets made from now on share
// it too, as the engine requires before it is first loaded. Made then
// rather than at start (Qt::AA_ShareOpenGLContexts before the application
// exists), which would load the graphics driver into every start although
// most never show a page. Needs the application.
void shareOpenGLContexts();

// What the engine needs just before its library is first loaded: the
// shared context above, and its accessibility tree when an assistive tool
// listens.
void prepareLoad();

// True when the process runs with root's user id.
bool runningAsRoot();

} // namespace WebEngineEnvironment
