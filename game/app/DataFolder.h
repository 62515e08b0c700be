#pragma once

#include <string>

namespace Kolvi {

// Where an installed copy keeps its data set, from the folder of its program
// file: "../share/vorns" for <prefix>/bin/vorns. The build fixes it from the
// install folders it is configured with; relative, so the prefix can move.
extern const char* const kInstalledDataFromProgram;

// The folder the game's data set lies in, for the program file at
// programPath: the program's own folder where that holds the data file (the
// build's folder, or a copy of it), else the folder the given relative step
// leads to from there, resolved, where that holds it (an installed copy).
// Neither: the program's own folder, whose missing data file then stops the
// start with a clear error.
std::string FindDataFolder(const std::string& programPath, const std::string& installedFromProgram);

} // namespace Kolvi
