#pragma once

#include "game/foundation/LevelData.h"
#include "game/play/testing/PlayScript.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kolvi {

// A recorded run: the mode's fixture level, the seed, the number of updates,
// the script and the digests expected at checkpoints. As text, one item a
// line: "mode adventure|arcade|action", "seed n", "updates n", "event ..."
// (a script line), "digest update hex"; '#' starts a comment line. Optional:
// "columns n" (the arcade grid's columns, 1-26), "target n" (the level's
// score target) and "sweep first last every left right step y", an aim sweep
// that moves to (x, y) and presses at updates first, first + every, ... up to
// last, x running left + (k x step) mod (right - left + 1) at the k-th press,
// and releases one update later.
struct Scenario {
    int mMode = 0;
    uint32_t mSeed = 0;
    int32_t mUpdates = 0;
    int32_t mColumns = 0; // 0: the fixture's own
    int32_t mScoreTarget = 0; // 0: the fixture's own
    std::vector<ScriptEvent> mEvents;
    std::string mScript; // the event lines, as a script
    std::vector<std::pair<int32_t, uint64_t>> mDigests;
};

constexpr int32_t kCheckpointPeriod = 500;

// The mode named by word ("adventure", "arcade", "action" or 0-2); -1 when
// none.
int ModeByName(const std::string& word);

bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error);
// The mode's fixture level with the scenario's columns and score target.
LevelData ScenarioLevel(const Scenario& scenario);
// The text with its digest lines replaced by digests.
std::string WithDigests(const std::string& text, const std::vector<std::pair<int32_t, uint64_t>>& digests);

// Plays the scenario on the mode's fixture level: the digest at every
// checkpoint (every 500 updates, and after the last update). With dumps, the
// text of each checkpoint's state too.
bool RunScenario(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests, std::string& error,
    std::vector<std::string>* dumps = nullptr);

std::string DigestText(uint64_t digest);

// Plays the scenario file and compares its digests with the file's; with
// regenerate, rewrites the file's digest lines instead. Empty when they
// match, else what differed.
std::string CheckScenarioFile(const std::string& path, bool regenerate);

} // namespace Kolvi
