#include "game/foundation/LevelData.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlayScript.h"
#include "game/play/testing/PlaySession.h"
#include "game/play/testing/Scenario.h"
#include "game/play/testing/StateDigest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace Kolvi;

namespace {

std::string GoldenPath(const char* name)
{
    return std::string(KOLVI_TEST_SOURCE_DIR) + "/tests/game/play/goldens/" + name + ".scenario";
}

Scenario Short(int mode, uint32_t seed)
{
    Scenario scenario;
    scenario.mMode = mode;
    scenario.mSeed = seed;
    scenario.mUpdates = 1000;
    std::string error;
    EXPECT_TRUE(ParseScript("10 move 300 200\n260 down 300 200 1\n262 up 300 200 1\n600 key x\n", scenario.mEvents,
        error))
        << error;
    return scenario;
}

} // namespace

TEST(Harness, Fnv1aOfKnownBytes)
{
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
}

TEST(Harness, TheStreamIsLittleEndianFieldByField)
{
    StateStream out(true);
    out.Int("i", -2);
    out.Float("f", 1.0f);
    out.Bool("b", true);
    out.Text("t", "ab");
    EXPECT_EQ(out.Bytes(), std::string("\xfe\xff\xff\xff\x00\x00\x80\x3f\x01\x02\x00\x00\x00" "ab", 15));
    EXPECT_EQ(out.Dump(), "i = -2\nf = 1 (0x3f800000)\nb = 1\nt = \"ab\"\n");
}

TEST(Harness, SameLevelSeedAndScriptGiveTheSameDigests)
{
    for (int mode : { MODE_ADVENTURE, MODE_ARCADE, MODE_ACTION }) {
        std::vector<std::pair<int32_t, uint64_t>> first;
        std::vector<std::pair<int32_t, uint64_t>> second;
        std::string error;
        ASSERT_TRUE(RunScenario(Short(mode, 5), first, error)) << error;
        ASSERT_TRUE(RunScenario(Short(mode, 5), second, error)) << error;
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first, second) << mode;
    }
}

TEST(Harness, AnotherSeedGivesAnotherDigestAndTheDumpShowsWhere)
{
    std::vector<std::pair<int32_t, uint64_t>> a;
    std::vector<std::pair<int32_t, uint64_t>> b;
    std::vector<std::string> dumpsA;
    std::vector<std::string> dumpsB;
    std::string error;
    ASSERT_TRUE(RunScenario(Short(MODE_ADVENTURE, 5), a, error, &dumpsA)) << error;
    ASSERT_TRUE(RunScenario(Short(MODE_ADVENTURE, 6), b, error, &dumpsB)) << error;
    EXPECT_NE(a[0].second, b[0].second);
    const std::string difference = FirstDifference(dumpsA[0], dumpsB[0]);
    EXPECT_NE(difference, "");
    EXPECT_EQ(FirstDifference(dumpsA[0], dumpsA[0]), "");
    // The dump and the digest are of the same stream.
    EXPECT_EQ(a, (std::vector<std::pair<int32_t, uint64_t>> { a[0], a[1] }));
}

TEST(Harness, OneUlpInTheLevelChangesTheDigest)
{
    LevelData level = MakeFixtureLevel(MODE_ACTION);
    uint64_t digests[2] = {};
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        PlaySession session;
        std::string error;
        ASSERT_TRUE(session.Start(level, MODE_ACTION, 3, error)) << error;
        session.Run(100);
        digests[i] = session.Digest(&dumps[i]);
        float& y = level.mTracks[0].mPoints[40].mY;
        y = std::nextafter(y, 1000.0f);
    }
    EXPECT_NE(digests[0], digests[1]);
    // Point 40 is where a marker starts: its connector moves first.
    EXPECT_NE(FirstDifference(dumps[0], dumps[1]).find("mTrackPoints[0].y = 102.000008"), std::string::npos)
        << FirstDifference(dumps[0], dumps[1]);
}

TEST(Harness, ScriptsAreReadLineByLine)
{
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseScript("# comment\n\n5 key #27\n3 move 1 2\n3 down 1 2 -1\n4 wheel -3\n9 freeze\n",
        events, error))
        << error;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].mUpdate, 3);
    EXPECT_EQ(events[0].mKind, ScriptEvent::MOVE);
    EXPECT_EQ(events[1].mKind, ScriptEvent::DOWN);
    EXPECT_EQ(events[1].mValue, -1);
    EXPECT_EQ(events[3].mKind, ScriptEvent::KEY);
    EXPECT_EQ(events[3].mValue, 27);
    struct Bad {
        const char* mText;
        const char* mError;
    };
    const Bad bad[] = {
        { "1 move 1\n", "line 1: bad arguments for \"move\"" },
        { "\n\n0 freeze\n", "line 3: the update must be a number of 1 or more" },
        { "2 jump\n", "line 1: unknown event \"jump\"" },
        { "2 key ab\n", "line 1: bad arguments for \"key\"" },
        { "2 key #300\n", "line 1: bad arguments for \"key\"" },
        { "2 thaw now\n", "line 1: bad arguments for \"thaw\"" },
        { "x move 1 2\n", "line 1: the update must be a number of 1 or more" },
        { "2\n", "line 1: no event kind" },
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(ParseScript(b.mText, events, error));
        EXPECT_EQ(error, b.mError);
    }
}

TEST(Harness, ScenariosNameTheirBadLines)
{
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(ParseScenario("mode arcade\nupdates 10\nevent 3 fly\n", scenario, error));
    EXPECT_EQ(error, "line 3: unknown event \"fly\"");
    EXPECT_FALSE(ParseScenario("mode sideways\nupdates 10\n", scenario, error));
    EXPECT_EQ(error, "line 1: bad \"mode\" line");
    EXPECT_FALSE(ParseScenario("mode 1\nupdates 10\ndigest 500 xyz\n", scenario, error));
    EXPECT_EQ(error, "line 3: bad \"digest\" line");
    EXPECT_FALSE(ParseScenario("mode 1\n", scenario, error));
    ASSERT_TRUE(ParseScenario("mode action\nseed 9\nupdates 10\nevent 2 thaw\ndigest 10 00ff\n", scenario, error));
    EXPECT_EQ(scenario.mMode, 2);
    EXPECT_EQ(scenario.mSeed, 9u);
    EXPECT_EQ(scenario.mEvents.size(), 1u);
    EXPECT_EQ(scenario.mDigests.front().second, 0xffu);
}

TEST(Harness, ScenariosSetColumnsTargetAndAnAimSweep)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(
        "mode arcade\nupdates 900\ncolumns 9\ntarget 1500\nevent 5 key x\nsweep 10 300 131 250 550 67 200\n",
        scenario, error))
        << error;
    EXPECT_EQ(scenario.mColumns, 9);
    EXPECT_EQ(scenario.mScoreTarget, 1500);
    const LevelData level = ScenarioLevel(scenario);
    EXPECT_EQ(level.mVariants[0].mChainLength, 9);
    EXPECT_EQ(level.mVariants[4].mScoreTarget, 1500);
    // Presses at 10, 141 and 272, at x 250, 317 and 384; releases a
    // tick later; in update order with the script's own events.
    ASSERT_EQ(scenario.mEvents.size(), 10u);
    EXPECT_EQ(scenario.mEvents[0].mKind, ScriptEvent::KEY);
    const ScriptEvent& press = scenario.mEvents[8];
    EXPECT_EQ(press.mUpdate, 272);
    EXPECT_EQ(press.mKind, ScriptEvent::DOWN);
    EXPECT_EQ(press.mX, 384);
    EXPECT_EQ(press.mY, 200);
    EXPECT_EQ(scenario.mEvents[9].mUpdate, 273);
    EXPECT_EQ(scenario.mEvents[9].mKind, ScriptEvent::UP);
    // x wraps within left to right.
    ASSERT_TRUE(ParseScenario("mode arcade\nupdates 9\nsweep 1 3 1 10 12 2 0\n", scenario, error)) << error;
    EXPECT_EQ(scenario.mEvents[3].mX, 12);
    EXPECT_EQ(scenario.mEvents[6].mX, 11);
    for (const char* bad : { "columns 0", "columns 27", "target 0", "sweep 1 2 3", "sweep 5 4 1 0 1 1 0",
             "sweep 1 9 0 0 1 1 0", "sweep 1 9 1 5 4 1 0", "sweep 1 9 1 0 9 1 0 7" }) {
        EXPECT_FALSE(ParseScenario(std::string("mode arcade\nupdates 9\n") + bad + "\n", scenario, error)) << bad;
        EXPECT_EQ(error, std::string("line 3: bad \"") + std::string(bad).substr(0, std::string(bad).find(' '))
                      + "\" line");
    }
}

TEST(Harness, TheSessionLogsSoundsAndMusicInOrder)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 1, error)) << error;
    session.Run(70);
    ASSERT_EQ(session.Context().mLog.size(), 2u);
    EXPECT_EQ(session.Context().mLog[0], "sound " + std::to_string(SOUND_START));
    EXPECT_EQ(session.Context().mLog[1], "music fade in 1 0 0.0005 loop");
}

// Set VORNS_REGENERATE_GOLDENS=1 to write the digests of the current code
// into the scenario files.
bool Regenerate() { return std::getenv("VORNS_REGENERATE_GOLDENS") != nullptr; }

TEST(Harness, GoldenScenarios)
{
    for (const char* name : { "adventure", "arcade", "action" })
        EXPECT_EQ(CheckScenarioFile(GoldenPath(name), Regenerate()), "");
}

// The arcade grid to a win and to a loss, on 9 and 19 columns: one test each
// keeps the sanitizer run of each short.
TEST(Harness, ArcadeWonOnNineColumns)
{
    EXPECT_EQ(CheckScenarioFile(GoldenPath("arcade-won-9"), Regenerate()), "");
}
TEST(Harness, ArcadeWonOnNineteenColumns)
{
    EXPECT_EQ(CheckScenarioFile(GoldenPath("arcade-won-19"), Regenerate()), "");
}
TEST(Harness, ArcadeLostOnNineColumns)
{
    EXPECT_EQ(CheckScenarioFile(GoldenPath("arcade-lost-9"), Regenerate()), "");
}
TEST(Harness, ArcadeLostOnNineteenColumns)
{
    EXPECT_EQ(CheckScenarioFile(GoldenPath("arcade-lost-19"), Regenerate()), "");
}
