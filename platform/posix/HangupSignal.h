#pragma once

namespace Kolvi {

// A hangup (the terminal the program runs from went away) must close the
// program the way a termination request does, with its exit writes, not end
// it on the spot. While at least one watcher lives, a hangup sets a flag that
// the window system's pump takes and turns into a close request. The handler
// goes in only where a hangup would otherwise end the process: one that is
// ignored (nohup) or handled elsewhere stays as it is.
void WatchHangup();
void UnwatchHangup();
// True once for each run of hangups since the last call. Any thread.
bool TakeHangup();

} // namespace Kolvi
