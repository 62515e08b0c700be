#pragma once

#include <spawn.h>

namespace Kolvi {

// A write that cannot be done fails with an error from now on, for the rest
// of the process, instead of ending the process by a signal on the spot:
// - to a peer that has gone (the display server, a web server): EPIPE
//   instead of SIGPIPE; the X library then reports the lost connection and
//   the program ends through its own end, with its exit writes;
// - past the file-size limit (ulimit -f): EFBIG instead of SIGXFSZ; the
//   writer takes it as any failed write (a cache file not kept, a file
//   being replaced left as it was).
void IgnoreWriteSignals();

// Spawn attributes under which a started child has SIGPIPE and SIGXFSZ at
// their defaults again (an ignored signal stays ignored across exec: a shell
// pipeline the child runs would otherwise never end its writers, and a
// child over the file-size limit would go on past write failures it may not
// check instead of ending).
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
