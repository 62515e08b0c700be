#pragma once

#include "platform/AtomicFile.h"

namespace Kolvi {

// The atomic replace's steps on the real file system: one set for the whole
// process (it knows which temporaries its writers still hold), never
// destroyed, so that writes made at exit still work.
AtomicFileOps& SystemAtomicFileOps();

} // namespace Kolvi
