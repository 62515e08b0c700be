/*
 * Sets SIGPIPE and SIGXFSZ to ignored in this process and prepares spawn attributes that undo this
 * in children, both from one signal list.
 */
#include "platform/posix/WriteSignals.h"

#include <csignal>

namespace Kolvi {

namespace {

// The signals a write raises where it cannot be done.
constexpr int kWriteSignals[] = { SIGPIPE, SIGXFSZ };

} // namespace

void IgnoreWriteSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (const int signal : kWriteSignals)
        sigaction(signal, &action, nullptr);
}

ChildSpawnAttributes::ChildSpawnAttributes()
{
    mMade = posix_spawnattr_init(&mAttributes) == 0;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : kWriteSignals)
        sigaddset(&defaults, signal);
    // The signal set takes effect only with the SETSIGDEF flag.
    mReady = mMade && posix_spawnattr_setsigdefault(&mAttributes, &defaults) == 0
        && posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGDEF) == 0;
}

ChildSpawnAttributes::~ChildSpawnAttributes()
{
    // Depends on mMade, not mReady: initialised attributes need destroying even when a later step
    // failed.
    if (mMade)
        posix_spawnattr_destroy(&mAttributes);
}

} // namespace Kolvi
