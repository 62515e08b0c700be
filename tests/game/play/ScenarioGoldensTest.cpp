/*
 * Plays each named golden scenario and holds its result against the outcome listed beside the
 * name. The one parameterised test loads and parses the scenario text, checks the end and length
 * declared there, then lets CheckGolden fill in the ending that the last checks read. Both suites
 * at the bottom feed rows to that same test.
 */
#include "game/play/testing/Scenario.h"

#include "GoldenSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Kolvi;

namespace {

// A chain-mode level on the fixture played with an aim sweep, a shot every
// 140 updates, to a win or a loss.
struct Golden {
    const char* mName;
    PlayOutcome mEnd;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row shows its name instead of
// its raw bytes.
void PrintTo(const Golden& golden, std::ostream* out)
{
    *out << golden.mName;
}

constexpr int32_t kLongestGolden = 10000;

class ScenarioGoldens : public testing::TestWithParam<Golden> {};

// GoogleTest allows only letters, digits and underscores in a test name, so "adventure-1-won" is
// registered as "adventure_1_won".
std::string GoldenName(const testing::TestParamInfo<Golden>& info)
{
    std::string name = info.param.mName;
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

} // namespace

TEST_P(ScenarioGoldens, ReachTheirEndWithTheirDigests)
{
    const Golden& golden = GetParam();
    Scenario scenario;
    std::string error;
    // A parse error has to stop the test, since the checks below would read a scenario that was
    // not filled in.
    ASSERT_TRUE(ParseScenario(KolviTest::ReadText(KolviTest::GoldenPath(golden.mName)), scenario, error)) << error;
    EXPECT_EQ(scenario.mEnd, golden.mEnd);
    EXPECT_LE(scenario.mUpdates, kLongestGolden);
    ScenarioEnding ending;
    KolviTest::CheckGolden(golden.mName, ending);
    EXPECT_EQ(OutcomeName(ending.mOutcome), std::string(OutcomeName(golden.mEnd)));
    EXPECT_TRUE(ending.mEnded) << "stopped at " << ending.mLastUpdate;
    EXPECT_GT(ending.mOutcomeUpdate, 0);
    // The run goes on past the update that decided it, so the outcome comes strictly before the
    // last update.
    EXPECT_LT(ending.mOutcomeUpdate, ending.mLastUpdate);
}

INSTANTIATE_TEST_SUITE_P(Chains, ScenarioGoldens,
    testing::Values(Golden { "adventure-1-won", OUTCOME_WON }, Golden { "adventure-1-lost", OUTCOME_LOST },
        Golden { "adventure-2-won", OUTCOME_WON }, Golden { "adventure-2-lost", OUTCOME_LOST },
        Golden { "adventure-3-won", OUTCOME_WON }, Golden { "adventure-3-lost", OUTCOME_LOST },
        Golden { "action-1-won", OUTCOME_WON }, Golden { "action-1-lost", OUTCOME_LOST },
        Golden { "action-2-won", OUTCOME_WON }, Golden { "action-2-lost", OUTCOME_LOST },
        Golden { "action-3-won", OUTCOME_WON }, Golden { "action-3-lost", OUTCOME_LOST }),
    GoldenName);

// The arcade grid on 9 and 19 columns, with the same sweep a shot every 131
// updates.
INSTANTIATE_TEST_SUITE_P(Arcade, ScenarioGoldens,
    testing::Values(Golden { "arcade-won-9", OUTCOME_WON }, Golden { "arcade-lost-9", OUTCOME_LOST },
        Golden { "arcade-won-19", OUTCOME_WON }, Golden { "arcade-lost-19", OUTCOME_LOST }),
    GoldenName);
