#pragma once

namespace Kolvi {

struct PlayerProfile;

// What winning a level finished.
struct ProgressResult {
    bool mStageDone = false; // a new highest stage was reached
    bool mPassDone = false; // the last level of the highest pass below the last
    bool mGameDone = false; // the last level of the last pass
};

// Advances the profile's progress in the mode (0-2) past the level just won:
// the level, then the stage, then the pass, and the highest stage and level
// reached on the highest pass. A mode outside 0-2 changes nothing.
ProgressResult AdvanceProgress(PlayerProfile& profile, int mode);

// The stage complete screen's kind for a result: 3 game, 2 pass, 1 stage,
// 0 none (back to the map).
int StageScreenKind(const ProgressResult& result);

} // namespace Kolvi
