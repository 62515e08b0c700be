#pragma once

#include <string>

namespace Kolvi {

// An earlier version kept the player's files in the program's folder. The
// first start that finds none of them in the user's data folder takes them
// over from there: "profile.dat", "highscore.dat", their ".bak" copies and
// the saved games of "save/" (the files a player would miss; recordings,
// reports and caches stay behind). Each is copied, never moved (the
// program's folder may be read-only, and stays as it was), whole or not at
// all (a temporary name, then a rename), and never over a file of the data
// folder that is as new or newer. A take-over cut short (a crash, a kill)
// is finished at the next start: a mark in the data folder says it began.
// from and to are folders ("" for the working folder); returns the number
// of files copied.
int TakeOverPlayerFiles(const std::string& from, const std::string& to);

} // namespace Kolvi
