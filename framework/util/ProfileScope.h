#pragma once

#include <cstdint>

namespace Kolvi {

// The number of open profile scopes.
extern int32_t gProfileDepth;

// leave false: one scope more; leave true: one fewer, never below 0.
void AdjustProfileDepth(bool leave);

// Holds one profile scope for its lifetime, an exception passing included.
class ProfileScope {
public:
    ProfileScope() { AdjustProfileDepth(false); }
    ~ProfileScope() { AdjustProfileDepth(true); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
};

} // namespace Kolvi
