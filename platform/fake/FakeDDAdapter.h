#pragma once

#include "platform/gfx/DDAdapter.h"

#include <memory>

namespace Kolvi {

// The adapter of tests: every screen records.
std::unique_ptr<DDAdapter> CreateFakeDDAdapter(WindowSystem* windows);

} // namespace Kolvi
