// A small library for the crash tests. Loaded with KOLVI_TEST_LOADER_HELD_FD
// set, its constructor never returns: the thread that loads it stays inside
// dlopen, which holds the dynamic loader's lock while constructors run; it
// writes a byte to that descriptor once it is there. Loaded without it, it
// is an ordinary library with one exported function.

#include <cstdlib>
#include <unistd.h>

namespace {

__attribute__((constructor)) void HoldTheLoader()
{
    const char* fd = std::getenv("KOLVI_TEST_LOADER_HELD_FD");
    if (fd == nullptr)
        return;
    const char held = 1;
    if (write(std::atoi(fd), &held, 1) != 1)
        return;
    for (;;)
        pause();
}

} // namespace

extern "C" __attribute__((visibility("default"), noinline)) int KolviTestLoaderHoldAnswer(int value)
{
    return value * 3 + 1;
}
