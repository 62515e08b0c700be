#pragma once

#include <spawn.h>

namespace Kolvi {

// A write to a peer that has gone (the display server, a web server) fails
// with EPIPE from now on, for the rest of the process, instead of ending it
// by SIGPIPE on the spot: the X library then reports the lost connection and
// the program ends through its own end, with its exit writes.
void IgnoreBrokenPipes();

// Sets attributes so that a started child has SIGPIPE at its default again
// (an ignored signal stays ignored across exec: a shell pipeline the child
// runs would otherwise never end its writers). False when the attributes
// could not be set.
bool ChildGetsDefaultBrokenPipes(posix_spawnattr_t& attributes);

} // namespace Kolvi
