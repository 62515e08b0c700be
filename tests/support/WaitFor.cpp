#include "support/WaitFor.h"

#include <chrono>
#include <thread>

namespace KolviTest {

bool WaitFor(int seconds, const std::function<bool()>& fn)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (fn())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace KolviTest
