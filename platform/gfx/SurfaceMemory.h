#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kolvi {

// Zeroed memory for a surface's pixels. A big buffer (a screen's) is mapped
// from the system on its own, 2 MB aligned and rounded up to whole 2 MB
// blocks, and marked for huge pages: its first writes then fault one 2 MB
// page instead of some 500 pages of 4 KB, each of which costs tens of
// microseconds on some virtual machines (the first frame shown writes a
// whole screen). Smaller buffers come from calloc. Either way the pages cost
// nothing until they are written.

constexpr size_t kSurfaceHugeBlock = size_t { 2 } << 20;
// From this size on a buffer is mapped on its own.
constexpr size_t kSurfaceMappedFrom = size_t { 1 } << 20;

struct FreeSurfaceMemory {
    size_t mMappedBytes = 0; // 0: from calloc
    void operator()(uint8_t* pixels) const;
};

using SurfaceMemoryPtr = std::unique_ptr<uint8_t[], FreeSurfaceMemory>;

// rows * rowBytes zeroed bytes; empty when the size overflows or the system
// has no memory for it.
SurfaceMemoryPtr AllocateSurfaceMemory(size_t rows, size_t rowBytes);

// Maps in one call every page of memory that is about to be written whole
// for the first time (a new window surface), where each first write to a
// page would otherwise fault on its own. Only advice: on a system without
// it, or with bad arguments, nothing happens.
void PrefaultSurfaceMemory(void* pixels, size_t bytes);

} // namespace Kolvi
