#pragma once

#include <string>

namespace Kolvi {

// Creates the folder (and missing parents) as 0700 where it is missing; a
// folder that is there keeps its mode. True when it then is a folder (a
// link to one counts).
bool MakePrivateFolder(const std::string& path);
// True when the folder is this user's own; for a link (a folder the user
// keeps on another disk) the folder it leads to counts. Nothing of it is
// changed.
bool IsOwnFolder(const std::string& path);
// True when the folder's owner bits let its owner make files in it. Root
// passes every check of the mode bits: a folder root made read-only is
// still one not to write in.
bool OwnerMayWriteIn(const std::string& path);

} // namespace Kolvi
