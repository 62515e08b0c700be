#pragma once

namespace Kolvi {

// The click of the developer keys (Ctrl+Alt+D, a successful Alt+R). The
// platform's asynchronous sound playback does nothing for a file it lacks.
extern const char* const kDebugKeysSound;

} // namespace Kolvi
