#pragma once

#include <string>

namespace Kolvi {

// Creates the folder (and missing parents) as 0700; true when it then is a
// folder (a link to one counts).
bool MakePrivateFolder(const std::string& path);
// True when the folder is this user's own; for a link (a folder the user
// keeps on another disk) the folder it leads to counts. Group and other
// bits are taken away, the owner's stay as the user set them: a folder made
// read-only stays read-only.
bool SecureFolder(const std::string& path);

} // namespace Kolvi
