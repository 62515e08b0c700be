#pragma once

#include <cstdint>

namespace Kolvi {

// When the display is given its next piece of work. Three clocks, all on
// 32-bit millisecond counts that may wrap:
// - presentations keep to the display's refresh: slots of 1000 / rate ms
//   counted from the first presentation at that rate, at most one
//   presentation in each;
// - a lost display is tried again at once while the program is active, and
//   otherwise at most once a second, windowed only;
// - a demo fast-forward shows a frame a second.
class DisplayPacing {
public:
    // Milliseconds until a display refreshing `rate` times a second can take
    // another frame at `now` (0 or less: now). Without a rate, or at a rate
    // other than the count's, at once.
    int PresentWait(uint32_t now, int rate) const;
    // A frame was presented at `now` on a display refreshing `rate` times a
    // second: the next one waits for the next slot. A new rate, a clock
    // gone back or more than a minute since the count began start a new
    // count from here.
    void Presented(uint32_t now, int rate);

    // The display is lost at `now`: true when a recovery is to be tried now,
    // which then counts as the latest attempt. Never while minimised; always
    // while active; otherwise more than a second after the latest attempt
    // and only in a window.
    bool RecoveryDue(uint32_t now, bool minimized, bool active, bool windowed);
    // A presentation worked again: a later loss is tried at once.
    void Recovered() { mLastRecoveryTick = 0; }
    // Tick of the latest recovery attempt; 0 when none since the display
    // last worked.
    uint32_t LastRecoveryTick() const { return mLastRecoveryTick; }

    // A demo fast-forward begins at `now`; the first one of the run starts
    // the clock of its frames.
    void FastForwardBegins(uint32_t now);
    // True when a fast-forward frame is due at `now`: a second after the
    // last one, or at once when forced (one step asked for). It then counts
    // as shown.
    bool FastForwardFrameDue(uint32_t now, bool force);

private:
    bool mPaceStarted = false;
    uint32_t mPaceStart = 0;
    int mPaceRate = 0;
    int64_t mPaceNextSlot = 0;
    uint32_t mLastRecoveryTick = 0;
    bool mFastForwardStarted = false;
    uint32_t mFastForwardFrameTime = 0;
};

} // namespace Kolvi
