#pragma once

#include <cstdint>
#include <span>

namespace Kolvi {

// The symbolic names of display, 3D device, sound device and shared failure
// codes: one table, one name per code, looked up by exact code.
enum DirectXNameGroup {
    DXGROUP_DIRECTDRAW,
    DXGROUP_DIRECT3D,
    DXGROUP_DIRECTSOUND,
    DXGROUP_SHARED,
};

struct DirectXName {
    int32_t mCode;
    const char* mName;
    DirectXNameGroup mGroup;
};

// Every entry, each group in its own order: display, 3D device, sound
// device, then the shared failures.
std::span<const DirectXName> DirectXNameTable();

// The entry of a code, or null when the table does not hold it.
const DirectXName* FindDirectXName(int32_t code);

// The name of a code, or null when the table does not hold it (0 included).
const char* DirectXResultName(int32_t code);

} // namespace Kolvi
