#pragma once

#include <string>

namespace Kolvi {

// Creates the folder (and missing parents) as 0700; true when it then is a
// folder (a link to one counts).
bool MakePrivateFolder(const std::string& path);
// True when the folder is this user's own; one that others may read or write
// is closed down to 0700 first.
bool SecureFolder(const std::string& path);

} // namespace Kolvi
