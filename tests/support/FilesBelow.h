#pragma once

#include <string>
#include <vector>

namespace KolviTest {

// The files below a folder (at any depth, links listed as what they point
// at, folders left out) by their paths inside it, sorted; none when it
// cannot be read.
std::vector<std::string> FilesBelow(const std::string& folder);

// Whether one of those files' names ends in ending.
bool HoldsFileEndingIn(const std::string& folder, const std::string& ending);

} // namespace KolviTest
