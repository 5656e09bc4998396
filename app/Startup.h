#pragma once

#include <thread>

class QApplication;

// The program's start, shared by main() and the benchmark that times it.
namespace Startup {

// The application set up as the program runs it: name, fonts, translations.
// The list of the system's fonts, a good part of the time to the first
// paint, is read meanwhile on a thread of its own while the window is built
// (the font database's functions are thread-safe; the first text drawn waits
// for it if it is not done). Keep what this returns until the application
// goes: it waits for that thread.
[[nodiscard]] std::jthread setUp(QApplication &app);

} // namespace Startup
