#pragma once

#include <string>
#include <vector>

namespace Kolvi::AudioFiles {

// Runs a program with the argument vector (the program's path first, no
// shell) and waits for it: its exit status, or -1 when it could not be
// started or did not end normally.
int RunProgram(const std::vector<std::string>& arguments);

} // namespace Kolvi::AudioFiles
