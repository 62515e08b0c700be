#pragma once

#include "game/play/testing/PlayScript.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kolvi {

// A recorded run: the mode's fixture level, the seed, the number of updates,
// the script and the digests expected at checkpoints. As text, one item a
// line: "mode adventure|arcade|action", "seed n", "updates n", "event ..."
// (a script line), "digest update hex"; '#' starts a comment line.
struct Scenario {
    int mMode = 0;
    uint32_t mSeed = 0;
    int32_t mUpdates = 0;
    std::vector<ScriptEvent> mEvents;
    std::string mScript; // the event lines, as a script
    std::vector<std::pair<int32_t, uint64_t>> mDigests;
};

constexpr int32_t kCheckpointPeriod = 500;

// The mode named by word ("adventure", "arcade", "action" or 0-2); -1 when
// none.
int ModeByName(const std::string& word);

bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error);
// The text with its digest lines replaced by digests.
std::string WithDigests(const std::string& text, const std::vector<std::pair<int32_t, uint64_t>>& digests);

// Plays the scenario on the mode's fixture level: the digest at every
// checkpoint (every 500 updates, and after the last update). With dumps, the
// text of each checkpoint's state too.
bool RunScenario(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests, std::string& error,
    std::vector<std::string>* dumps = nullptr);

std::string DigestText(uint64_t digest);

} // namespace Kolvi
