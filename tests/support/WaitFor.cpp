/*
 * Polls a condition against the steady clock, so that setting the system time neither shortens nor
 * lengthens a wait. The file wait is such a condition too, one that keeps the last stat result
 * between looks.
 */
#include "support/WaitFor.h"

#include <sys/stat.h>
#include <thread>

namespace KolviTest {

bool WaitFor(int seconds, const std::function<bool()>& fn, std::chrono::milliseconds every)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (fn())
            return true;
        // Checked after the look, so fn runs at least once even when seconds is 0.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(every);
    }
}

bool WaitForFileToSettle(const std::string& path, std::chrono::milliseconds quiet, int seconds)
{
    struct stat last { };
    bool seen = false;
    auto since = std::chrono::steady_clock::now();
    return WaitFor(seconds, [&]() {
        struct stat now { };
        const bool there = stat(path.c_str(), &now) == 0;
        const bool same = there && seen && now.st_ino == last.st_ino && now.st_size == last.st_size
            && now.st_mtim.tv_sec == last.st_mtim.tv_sec && now.st_mtim.tv_nsec == last.st_mtim.tv_nsec;
        // The first sight of the file, any change and its absence all start the quiet time anew.
        if (!same) {
            since = std::chrono::steady_clock::now();
            last = now;
            seen = there;
            return false;
        }
        return std::chrono::steady_clock::now() - since >= quiet;
    });
}

} // namespace KolviTest
