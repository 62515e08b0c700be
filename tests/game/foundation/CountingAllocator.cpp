/*
 * Backs the global operator new and delete with malloc and free; one process-wide flag and counter
 * serve all threads, so a second CountAllocations restarts the first one's count.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting { false };
std::atomic<int> gAllocations { 0 };
} // namespace

void* operator new(std::size_t size)
{
    if (gCounting.load())
        gAllocations.fetch_add(1);
    // malloc(0) may return null, which the check below would take for failure.
    void* pointer = std::malloc(size != 0 ? size : 1);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

void operator delete(void* pointer) noexcept
{
    std::free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    std::free(pointer);
}

namespace KolviTest {

CountAllocations::CountAllocations()
{
    gAllocations = 0;
    gCounting = true;
}

CountAllocations::~CountAllocations()
{
    gCounting = false;
}

int CountAllocations::Count() const
{
    return gAllocations.load();
}

} // namespace KolviTest
