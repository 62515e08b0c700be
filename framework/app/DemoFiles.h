#pragma once

#include <string>

namespace Kolvi {

// The numbered demo files: prefix, a number and ".dmo" ("kolviapp7.dmo"), in
// the prefix's folder (the working folder when the prefix names none).
// Returns the highest number found, 0 when there is none. With deleteOldest
// and at least keepCount such files, the lowest-numbered one is deleted.
int ScanDemoFileNumbers(const std::string& prefix, int keepCount, bool deleteOldest);

} // namespace Kolvi
