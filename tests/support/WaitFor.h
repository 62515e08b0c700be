#pragma once

#include <functional>

namespace KolviTest {

// Waits until fn() holds, at most the given seconds, looking every 20 ms.
bool WaitFor(int seconds, const std::function<bool()>& fn);

} // namespace KolviTest
