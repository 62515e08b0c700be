#pragma once

#include <memory>

namespace Kolvi {

class MemoryImage;

constexpr int kWindowIconSize = 32;

// The program's own icon, painted in code (no file is read): a green vorn
// with a light rim on a transparent ground.
std::unique_ptr<MemoryImage> MakeWindowIcon();

} // namespace Kolvi
