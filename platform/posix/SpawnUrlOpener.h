#pragma once

#include "platform/UrlOpener.h"

#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Kolvi {

// Opens checked addresses with "xdg-open", started through posix_spawnp with
// an argument vector: no shell ever sees the address.
class SpawnUrlOpener : public UrlOpener {
public:
    explicit SpawnUrlOpener(std::string program = "xdg-open");
    ~SpawnUrlOpener() override;

    // Waits for every launcher started so far (for tests and orderly exits).
    void WaitForLaunches();

protected:
    bool Launch(const std::string& url) override;

private:
    void ReapFinished();

    std::string mProgram;
    std::mutex mMutex;
    std::vector<pid_t> mChildren;
};

} // namespace Kolvi
