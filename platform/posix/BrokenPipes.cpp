/*
 * Makes the process ignore SIGPIPE and prepares posix_spawn attributes that give it back its
 * default action in children.
 */
#include "platform/posix/BrokenPipes.h"

#include <csignal>

namespace Kolvi {

void IgnoreBrokenPipes()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

ChildSpawnAttributes::ChildSpawnAttributes()
{
    mMade = posix_spawnattr_init(&mAttributes) == 0;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // posix_spawn looks at the default set only when the flag is on, so Get needs both calls to
    // have succeeded.
    mReady = mMade && posix_spawnattr_setsigdefault(&mAttributes, &defaults) == 0
        && posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGDEF) == 0;
}

ChildSpawnAttributes::~ChildSpawnAttributes()
{
    if (mMade)
        posix_spawnattr_destroy(&mAttributes);
}

} // namespace Kolvi
