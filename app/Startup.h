#pragma once

class QApplication;

// The program's start, shared by main() and the benchmark that times it.
namespace Startup {

// The application set up as the program runs it: name, fonts, translations.
void setUp(QApplication &app);

} // namespace Startup
