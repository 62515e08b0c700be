/*
 * Checks the harness that replays scripted play and compares the resulting states. Text is parsed
 * into a Scenario of events and settings, a PlaySession runs it on a fixture level, and the state
 * is written field by field to a stream whose bytes give the digest and whose dump shows where two
 * runs part. The tests go from the hash and the byte layout through repeatable runs to the two
 * parsers and the fixture levels. Stored digests depend on all of these, so a change to the
 * layout, the fixtures or the order of events can invalidate them.
 */
#include "game/foundation/LevelData.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlayScript.h"
#include "game/play/testing/PlaySession.h"
#include "game/play/testing/Scenario.h"
#include "game/play/testing/StateDigest.h"

#include "GoldenSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

using namespace Kolvi;

namespace {

// EXPECT_TRUE is used because ASSERT_TRUE returns without a value and would not compile in a
// function that returns a Scenario. A run of 1000 updates yields two digests.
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
    // Fixed hash values: a different hash would make every digest in the scenario files fail at
    // once.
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
    // The length is passed because the bytes contain zeros: 4 + 4 + 1 + 4 + 2 = 15, the second 4
    // being the length stored before the text. The literal is split before "ab", since a and b
    // would otherwise be read as further digits of the hex escape.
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
    // Equal dumps give an empty string, so the non-empty one above means a real difference.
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
        // The point is changed after the digest is taken, so the first run sees the original level
        // and the second the nudged one. The step at 102 is about 0.0000076, which the dump shows
        // as 102.000008.
        float& y = level.mTracks[0].mPoints[40].mY;
        // The f suffix matters: with a double argument nextafter would work in double, and the
        // step would be lost when stored back as a float.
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
    // Events are sorted by update, and those of the same update keep their order in the text: move
    // stays before down at 3, while the key at 5, written first, ends up behind the wheel at 4.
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
    // The event's text goes through the script parser, but the error must carry the line number of
    // the scenario.
    EXPECT_EQ(error, "line 3: unknown event \"fly\"");
    EXPECT_FALSE(ParseScenario("mode sideways\nupdates 10\n", scenario, error));
    EXPECT_EQ(error, "line 1: bad \"mode\" line");
    EXPECT_FALSE(ParseScenario("mode 1\nupdates 10\ndigest 500 xyz\n", scenario, error));
    EXPECT_EQ(error, "line 3: bad \"digest\" line");
    // Fails because the number of updates is required; a seed is not, as later scenarios show.
    EXPECT_FALSE(ParseScenario("mode 1\n", scenario, error));
    ASSERT_TRUE(ParseScenario("mode action\nseed 9\nupdates 10\nevent 2 thaw\ndigest 10 00ff\n", scenario, error));
    // A mode may be given by name or by number; action is 2.
    EXPECT_EQ(scenario.mMode, 2);
    EXPECT_EQ(scenario.mSeed, 9u);
    EXPECT_EQ(scenario.mEvents.size(), 1u);
    // Digests are hexadecimal without a prefix, so 00ff is 255.
    EXPECT_EQ(scenario.mDigests.front().second, 0xffu);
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
TEST(Harness, GoldenScenarios)
{
    for (const char* name : { "adventure", "arcade", "action" }) {
        ScenarioEnding ending;
        KolviTest::CheckGolden(name, ending);
        // The ending is checked apart from the digests, so a run that stops at another update is
        // reported by name.
        EXPECT_EQ(ending.mLastUpdate, 3500) << name;
    }
}

TEST(Harness, ASweepFoldsTheAimBetweenItsSides)
{
    // Steps of 150 between 100 and 300: 0, 150, 300, 50 and 200 along a fold
    // of 400.
    const std::vector<ScriptEvent> events = SweepEvents(300, 140, 5, 100, 300, 150, 150);
    ASSERT_EQ(events.size(), 15u);
    // An offset past the width of 200 counts back from 400: 300 becomes 100, so x is 200. The
    // fourth shot is at 450, which wraps to 50 and gives 150; the fifth, at 600, wraps to 200 and
    // gives 300.
    const int32_t xs[] = { 100, 250, 200, 150, 300 };
    for (size_t k = 0; k < 5; ++k) {
        // Each shot is three events: move and down in one update, so the aim is set before the
        // press, and up in the next.
        const ScriptEvent* shot = &events[3 * k];
        const int32_t update = 300 + 140 * static_cast<int32_t>(k);
        EXPECT_EQ(shot[0].mKind, ScriptEvent::MOVE);
        EXPECT_EQ(shot[1].mKind, ScriptEvent::DOWN);
        EXPECT_EQ(shot[2].mKind, ScriptEvent::UP);
        EXPECT_EQ(shot[0].mUpdate, update);
        EXPECT_EQ(shot[1].mUpdate, update);
        EXPECT_EQ(shot[2].mUpdate, update + 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shot[i].mX, xs[k]) << k;
            EXPECT_EQ(shot[i].mY, 150);
            EXPECT_EQ(shot[i].mValue, i == 0 ? 0 : 1);
        }
    }
    // A negative step runs the other way; no width stays at the left.
    EXPECT_EQ(SweepEvents(1, 2, 2, 100, 300, 0, -50)[3].mX, 150);
    // Index 3 is the second shot's move. Equal sides make the fold 0 long, which no remainder can
    // be taken of, so this case needs its own handling.
    EXPECT_EQ(SweepEvents(1, 2, 2, 100, 100, 0, 7)[3].mX, 100);
}

TEST(Harness, ScenariosShapeTheFixtureAndSayHowItEnds)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario("mode adventure\nupdates 10\ntracks 3\nchain 8\ntarget 600\ncolours 2\n"
                              "bonuses 7 9\ninterval 200\nend won\nsweep 300 140 2 40 740 100 71\n",
        scenario, error))
        << error;
    EXPECT_EQ(scenario.mShape.mTracks, 3);
    EXPECT_EQ(scenario.mShape.mChainLength, 8);
    EXPECT_EQ(scenario.mShape.mScoreTarget, 600);
    EXPECT_EQ(scenario.mShape.mColours, 2);
    EXPECT_EQ(scenario.mShape.mBonusKinds, (std::vector<int32_t> { 7, 9 }));
    EXPECT_EQ(scenario.mShape.mBonusInterval, 200);
    EXPECT_EQ(scenario.mEnd, OUTCOME_WON);
    ASSERT_EQ(scenario.mEvents.size(), 6u);
    // The second shot comes at 300 + 140 = 440, with its x one step on: 40 + 71 = 111.
    EXPECT_EQ(scenario.mEvents[3].mUpdate, 440);
    EXPECT_EQ(scenario.mEvents[3].mX, 111);

    // Mostly values just outside a range, missing arguments or extra words. A sweep spacing of 1
    // is refused while 2 is accepted elsewhere: the release comes one update after the press and
    // must not fall on the next shot's update.
    const char* const bad[] = { "tracks 0", "tracks 4", "chain 0", "target -5", "colours 9", "bonuses", "bonuses 11",
        "bonuses 3 16", "interval 0", "end draw", "end won now", "sweep 300 1 5 0 10 100 3",
        "sweep 300 140 5 10 0 100 3", "sweep 0 140 5 0 10 100 3", "sweep 300 140 5 0 10 100",
        "sweep 1 100000000 20 0 10 100 3", "sweep 1 2 10001 0 10 100 3" };
    for (const char* line : bad) {
        EXPECT_FALSE(ParseScenario(std::string("mode action\nupdates 10\n") + line + "\n", scenario, error)) << line;
        // rfind with position 0 tests the start of the message; the line under test is always the
        // third.
        EXPECT_EQ(error.rfind("line 3: bad \"", 0), 0u) << line << ": " << error;
    }
    // The shots of all sweeps together are bounded.
    EXPECT_FALSE(ParseScenario(
        "mode action\nupdates 10\nsweep 1 2 6000 0 10 100 3\nsweep 1 2 6000 0 10 100 3\n", scenario, error));
}

TEST(Harness, FixtureTracksLieInBandsLongEnoughToBeLost)
{
    for (int32_t count : { 2, 3 }) {
        FixtureShape shape;
        shape.mTracks = count;
        shape.mColours = 2;
        shape.mBonusKinds = { 7, 9 };
        const LevelData level = MakeFixtureLevel(MODE_ACTION, shape);
        ASSERT_EQ(level.mTracks.size(), static_cast<size_t>(count));
        // Largest y reached so far. As y grows downward, each track has to begin more than 36
        // below the previous one, and the first more than 36 below 0.
        float lowest = 0;
        for (const TrackData& track : level.mTracks) {
            // Shorter than 900 x 0.5 - 9 points, the speed profile would
            // run out with the piece behind the head short of the end.
            EXPECT_GT(track.PointCount(), 450u);
            // Start values beyond the expected range, so the first point replaces both.
            float top = 1000;
            float bottom = 0;
            for (const TrackPoint& point : track.mPoints) {
                EXPECT_GE(point.mX, 40.0f);
                EXPECT_LE(point.mX, 760.0f);
                top = std::min(top, point.mY);
                bottom = std::max(bottom, point.mY);
            }
            EXPECT_GT(top, lowest + 36.0f) << "tracks must not touch";
            EXPECT_LT(bottom, 440.0f);
            lowest = bottom;
        }
        for (const LevelVariant& v : level.mVariants) {
            EXPECT_EQ(v.mTrackCount, static_cast<uint32_t>(count));
            // Two colours switch on the first two of the eight flags.
            EXPECT_EQ(std::vector<uint8_t>(v.mColorFlags, v.mColorFlags + 8),
                (std::vector<uint8_t> { 1, 1, 0, 0, 0, 0, 0, 0 }));
            // Bonus kinds count from 1 and the flags from 0, so kind 7 is at index 6. All 16 are
            // compared, which also catches a kind switched on by mistake.
            for (int k = 1; k <= 16; ++k)
                EXPECT_EQ(v.mBonusFlags[k - 1], k == 7 || k == 9 ? 1 : 0) << k;
        }
    }
}
