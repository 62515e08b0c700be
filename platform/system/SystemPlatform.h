#pragma once

#include <memory>

namespace Kolvi {

class Platform;

// The system back end: SDL2 windows, input, clipboard, message boxes, tool
// windows, display screen and sound card; POSIX clock, settings file, single
// instance, processes and URLs; the display device and the sound device with
// the program's own music libraries over them.
std::unique_ptr<Platform> CreateSystemPlatform();

// Makes the system back end and installs it for the rest of the process: it
// goes with the static objects (Process::Exit stops its devices before). For
// a program's main, before anything asks for the platform.
Platform& InstallSystemPlatform();

} // namespace Kolvi
