#pragma once

#include <functional>

namespace Kolvi {

// A deliberate crash ("-crash" on the command line) is reported by the crash
// handler as for a fault raised where it is asked for. The crash handler
// installs the function that does so; null removes it.
void SetCrashRequestHandler(std::function<void()> handler);

// Hands the request to the crash handler; false when none is installed (the
// request is then only noted in the debugger output).
bool RequestCrashReport();

} // namespace Kolvi
