#include "platform/gfx/SurfaceMemory.h"

#include <cstdlib>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

namespace Kolvi {

namespace {

// Maps bytes (a multiple of the block) at a block-aligned address: maps one
// block more, then gives back what lies before and after the aligned span.
// Anonymous pages read as zero.
uint8_t* MapAlignedBlocks(size_t bytes)
{
    if (bytes > std::numeric_limits<size_t>::max() - kSurfaceHugeBlock)
        return nullptr;
    const size_t reserved = bytes + kSurfaceHugeBlock;
    void* map = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(map);
    const uintptr_t aligned = (start + kSurfaceHugeBlock - 1) & ~(uintptr_t { kSurfaceHugeBlock } - 1);
    const size_t before = aligned - start;
    const size_t after = reserved - before - bytes;
    if (before != 0)
        munmap(map, before);
    if (after != 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), after);
    auto* pixels = reinterpret_cast<uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: without transparent huge pages the memory works as well.
    madvise(pixels, bytes, MADV_HUGEPAGE);
#endif
    return pixels;
}

} // namespace

void FreeSurfaceMemory::operator()(uint8_t* pixels) const
{
    if (mMappedBytes != 0)
        munmap(pixels, mMappedBytes);
    else
        std::free(pixels);
}

SurfaceMemoryPtr AllocateSurfaceMemory(size_t rows, size_t rowBytes)
{
    if (rowBytes != 0 && rows > std::numeric_limits<size_t>::max() / rowBytes)
        return {};
    const size_t bytes = rows * rowBytes;
    if (bytes < kSurfaceMappedFrom)
        return SurfaceMemoryPtr(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    if (bytes > std::numeric_limits<size_t>::max() - (kSurfaceHugeBlock - 1))
        return {};
    const size_t mapped = (bytes + kSurfaceHugeBlock - 1) & ~(kSurfaceHugeBlock - 1);
    uint8_t* pixels = MapAlignedBlocks(mapped);
    if (pixels == nullptr)
        return {};
    return SurfaceMemoryPtr(pixels, FreeSurfaceMemory { mapped });
}

void PrefaultSurfaceMemory(void* pixels, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uintptr_t start = reinterpret_cast<uintptr_t>(pixels);
    if (pixels == nullptr || bytes == 0 || pageSize <= 0
        || bytes > std::numeric_limits<uintptr_t>::max() - start)
        return;
    // The whole pages that hold the memory: all of them are mapped.
    const uintptr_t page = static_cast<uintptr_t>(pageSize);
    const uintptr_t first = start & ~(page - 1);
    const uintptr_t last = (start + bytes - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), last - first + page, MADV_POPULATE_WRITE);
#else
    (void)pixels;
    (void)bytes;
#endif
}

} // namespace Kolvi
