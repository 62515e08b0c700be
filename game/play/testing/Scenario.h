#pragma once

#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlayScript.h"
#include "game/play/testing/PlaySession.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kolvi {

// A recorded run: the mode's fixture level, the seed, the number of updates,
// the script and the digests expected at checkpoints. As text, one item a
// line: "mode adventure|arcade|action", "seed n", "updates n", "event ..."
// (a script line), "digest update hex"; '#' starts a comment line.
//
// The fixture level's shape: "tracks n" (1 to 3), "chain n" (the chain
// length, or the arcade columns), "target n" (the score target), "colours n"
// (the first n colours), "bonuses k ..." (the bonus kinds placed, 1 to 15),
// "interval n" (the updates between bonuses).
// "sweep first every count left right y step" adds count shots, the k-th at
// update first + k x every: the mouse moves to (x, y), presses and lets go on
// the next update, x stepping by step from left and turning at left and
// right. "end won|lost" says how the level must end; the run then stops once
// it has ended (or at the number of updates), and its last digest is of that
// update.
struct Scenario {
    int mMode = 0;
    uint32_t mSeed = 0;
    int32_t mUpdates = 0;
    FixtureShape mShape;
    PlayOutcome mEnd = OUTCOME_PLAYING; // OUTCOME_PLAYING: runs every update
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

// How a run went: the outcome, the update it came at and the last update run.
struct ScenarioEnding {
    PlayOutcome mOutcome = OUTCOME_PLAYING;
    int32_t mOutcomeUpdate = 0;
    int32_t mLastUpdate = 0;
    bool mEnded = false;
};

// Plays the scenario on the mode's fixture level: the digest at every
// checkpoint (every 500 updates, and after the last update). With dumps, the
// text of each checkpoint's state too; with ending, how it went.
bool RunScenario(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests, std::string& error,
    std::vector<std::string>* dumps = nullptr, ScenarioEnding* ending = nullptr);

// What a run does besides playing: before the session starts, and after
// every update (a drawn run draws its frames there).
struct ScenarioHooks {
    std::function<void(PlaySession&)> mBeforeStart;
    std::function<void(PlaySession&, int32_t update)> mAfterStep;
};
bool RunScenario(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests, std::string& error,
    std::vector<std::string>* dumps, ScenarioEnding* ending, const ScenarioHooks& hooks);

// The shots of a "sweep" line, as script events.
std::vector<ScriptEvent> SweepEvents(
    int32_t first, int32_t every, int32_t count, int32_t left, int32_t right, int32_t y, int32_t step);

const char* OutcomeName(PlayOutcome outcome);

std::string DigestText(uint64_t digest);

} // namespace Kolvi
