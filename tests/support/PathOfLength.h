#pragma once

#include <cstddef>
#include <string>

namespace KolviTest {

// A path of exactly length characters that begins with folder: folder and
// components of at most 200 characters each, which every file system takes.
// folder itself when it is as long or longer; length must not be folder's
// length + 1 (no component fits there).
std::string PathOfLength(const std::string& folder, size_t length);

} // namespace KolviTest
