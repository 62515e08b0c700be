#pragma once

namespace Kolvi {

class Platform;

// The system platform for programs that open no window and play no sound
// (the fuzzers and the tools that only read and write files): the POSIX
// clock, files, atomic replaces, sockets, process and program spawner, and
// nothing of SDL2. It has no windows, settings, clipboard, message boxes,
// URLs, single instance, display or sound device: asking for one is a fault
// that says so.
//
// Makes it (once) and installs it for the rest of the process. For a
// program's main (or a fuzzer's first input), before anything asks for the
// platform.
Platform& InstallHeadlessPlatform();

} // namespace Kolvi
