#pragma once
// SIGINT and SIGTERM close the main window as its close box does (the crawl stops, the
// settings are saved, the program ends with 0), instead of leaving the embedded database
// engine to shut itself down under a window that keeps running.
#include <functional>

namespace ovl {

// Routes both signals to onSignal, called on the window's thread through a self-pipe.
// Call again after the first database attach: the engine may put its own handlers in.
void InstallQuitSignals(std::function<void()> onSignal);

} // namespace ovl
