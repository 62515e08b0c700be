#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace KolviTest {

// Waits until fn() holds, at most the given seconds, looking every 20 ms
// (or every interval given: a look that costs, as reading a window's
// picture does the X server).
bool WaitFor(int seconds, const std::function<bool()>& fn,
    std::chrono::milliseconds every = std::chrono::milliseconds(20));

// Waits, at most the given seconds, until the file is there and has stood
// as it is (the same file, size and last write) for the quiet time, as
// looked at from here: whoever writes it has been done with it for that
// long.
bool WaitForFileToSettle(const std::string& path, std::chrono::milliseconds quiet, int seconds);

} // namespace KolviTest
