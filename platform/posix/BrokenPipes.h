#pragma once

#include <spawn.h>

namespace Kolvi {

// A write to a peer that has gone (the display server, a web server) fails
// with EPIPE from now on, for the rest of the process, instead of ending it
// by SIGPIPE on the spot: the X library then reports the lost connection and
// the program ends through its own end, with its exit writes.
void IgnoreBrokenPipes();

// Spawn attributes under which a started child has SIGPIPE at its default
// again (an ignored signal stays ignored across exec: a shell pipeline the
// child runs would otherwise never end its writers).
class ChildSpawnAttributes {
public:
    ChildSpawnAttributes();
    ~ChildSpawnAttributes();
    ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
    ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;

    // For posix_spawn; null when the attributes could not be set.
    const posix_spawnattr_t* Get() const { return mReady ? &mAttributes : nullptr; }

private:
    posix_spawnattr_t mAttributes;
    bool mMade = false;
    bool mReady = false;
};

} // namespace Kolvi
