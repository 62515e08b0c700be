#pragma once

#include "support/SanitizerAllocator.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace KolviCrashTest {

// How a child process ended and the "crash.txt" it left in its folder.
// mTimedOut: it had not ended within its bound and was killed.
struct ChildResult {
    bool mSignaled = false;
    int mSignal = 0;
    int mExitCode = -1;
    bool mTimedOut = false;
    std::string mCrashText;
};

// Runs body in a forked child whose working folder is folder; body is
// expected to crash. The test program itself never faults. The child and
// whatever it starts form a process group of their own, killed when the
// child has not ended within limitSeconds.
ChildResult RunChild(const std::string& folder, const std::function<void()>& body, int limitSeconds = 60);

// The lines of a text split at "\r\n".
std::vector<std::string> ReportLines(const std::string& text);

// Whether text has the shape of pattern: "#" stands for one upper-case
// hexadecimal digit, "%" for one or more, "*" for any run of characters
// (none too); every other character stands for itself.
bool MatchesShape(const std::string& text, const std::string& pattern);

// The folder the crash hands over in: $TMPDIR where set and not empty,
// else /tmp.
std::string HandOverParent();

// The symbol map the build writes beside this test program.
std::string ProgramMapPath();

// With this environment variable set, this program started in its
// crash-window mode shows no window: it notes its process id and the folder
// it was handed in "window.txt" of its working folder (two lines), marks its
// window shown, waits (at most 30 s) for a file "close.txt" there as for the
// user's close, and notes "window-ended.txt" once the mode has ended.
inline constexpr const char* kWaitingCrashWindowVariable = "KOLVI_TEST_WAITING_CRASH_WINDOW";

// stderr becomes a stream that writes through write; unbuffered, so that
// the first print writes at once (a buffer would come from the heap).
void SwapStderr(ssize_t (*write)(void*, const char*, size_t));
// Starts a thread that takes the C library's main arena lock and stops for
// good holding it (malloc_stats prints to stderr with the lock held, and
// stderr's write never returns); returns once it holds it, or once it has
// printed without it (a sanitizer's allocator takes none of the C
// library's locks). Changes stderr for good.
void HoldTheAllocatorLockOnAStoppedThread();

// Faults that no compiler or sanitizer check can turn into something else.
void WriteThroughPointer(int* pointer);
int DivideIntegers(int a, int b);
// Throws through a function that lets no exception out: nothing catches it.
void ThrowPastNoexcept() noexcept;
// Calls the code at address, as through a damaged function pointer.
void CallThroughPointer(uintptr_t address);
// Faults inside the C library (a string read at a bad address).
size_t MeasureStringAt(uintptr_t address);

} // namespace KolviCrashTest
