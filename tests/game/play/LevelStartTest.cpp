/*
 * Plays levels through PlaySession and CGame::StartLevel, then checks the game object and the
 * globals the start fills, such as gLevelData, the decor layers and the chain slots. Start brings
 * up a session with a fixture level. A test that needs a second level then edits the profile,
 * writes a file under the name LevelFileName gives for those values, and calls StartLevel itself.
 * The profile and the file have to agree before that call, because StartLevel finds the file
 * through the profile. Tests that loop over cases build a new session for each one, so that one
 * case does not start from the state of another.
 */
#include "game/foundation/DataWriters.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/LevelRecords.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"
#include "platform/UserFilePaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace Kolvi;

namespace {

// A fixture level whose variant v is told apart by its colours.
LevelData Marked(int mode, int variant)
{
    // The other variants keep the fixture's colours. A test that then finds the colour list { 6, 7
    // } knows that StartLevel picked this variant.
    LevelData level = MakeFixtureLevel(mode);
    LevelVariant& v = level.mVariants[variant];
    for (uint8_t& flag : v.mColorFlags)
        flag = 0;
    v.mColorFlags[6] = 1;
    v.mColorFlags[7] = 1;
    return level;
}

// The function returns void because ASSERT_TRUE needs that. A failed save ends only this helper
// and the calling test runs on, so a later StartLevel failure may just be a result of it.
void Write(const std::string& file, const LevelData& level)
{
    // The level folders may not exist yet in the working directory, and the relative path needs
    // them before the file is saved.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::string error;
    ASSERT_TRUE(SaveLevel(file, level, &error)) << error;
}

} // namespace

// The arguments are mode, pass, stage and level. Arcade and action put the stage straight into the
// name, but adventure on pass 4 maps it to another file number: stage 1 reads file 3, and the
// speed cases further down have stage 5 reading file 2.
TEST(LevelStart, FileNamesFollowTheProfile)
{
    EXPECT_EQ(LevelFileName(MODE_ADVENTURE, 4, 1, 7), "data/levels/adventure/level3-7.lev");
    EXPECT_EQ(LevelFileName(MODE_ARCADE, 3, 2, 3), "data/levels/arcade/level2-3.lev");
    EXPECT_EQ(LevelFileName(MODE_ACTION, 0, 5, 10), "data/levels/action/level5-10.lev");
}

// Pass 4 affects two things at once, the file number and the variant. The title still shows the
// stage of the profile, so file level3-7 is announced as "Stage 1-7".
TEST(LevelStart, AdventurePassFourReadsItsFileWithVariantFour)
{
    PlaySession session;
    std::string error;
    SessionProfile profile;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 1, profile, error)) << error;
    PlayerProfile& p = session.Context().Profile();
    // Slot 0 of the profile arrays belongs to adventure and slot 1 to arcade, as the arcade test
    // below uses them.
    p.mPass[0] = 4;
    p.mStage[0] = 1;
    p.mLevel[0] = 7;
    // This has to come after Start and before StartLevel: the session is up by then, and the name
    // matches the pass, stage and level just set.
    Write("data/levels/adventure/level3-7.lev", Marked(MODE_ADVENTURE, 4));
    ASSERT_TRUE(session.Game()->StartLevel(MODE_ADVENTURE, false));
    EXPECT_EQ(session.Game()->mLevelColors, (std::vector<int32_t> { 6, 7 }));
    EXPECT_STREQ(session.Game()->mStageTitle, "Stage 1-7");
}

// Arcade keeps its progress apart from adventure's. The stage names the file directly, while the
// pass selects only the variant.
TEST(LevelStart, ArcadeTakesTheStageFileAndTheArcadePass)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ARCADE), MODE_ARCADE, 1, error)) << error;
    PlayerProfile& p = session.Context().Profile();
    p.mPass[1] = 3;
    // The adventure pass is set to a different value on purpose. If StartLevel read slot 0 here,
    // it would take variant 0, which does not carry the marked colours.
    p.mPass[0] = 0;
    p.mStage[1] = 2;
    p.mLevel[1] = 3;
    Write("data/levels/arcade/level2-3.lev", Marked(MODE_ARCADE, 3));
    ASSERT_TRUE(session.Game()->StartLevel(MODE_ARCADE, false));
    EXPECT_EQ(session.Game()->mLevelColors, (std::vector<int32_t> { 6, 7 }));
}

// The record a level is played against is the player's own where they
// have one, else the level file's (which an earlier version wrote).
TEST(LevelStart, TheRecordIsThePlayersWhereTheyHaveOneElseTheLevelFilesOwn)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 1, error)) << error;
    PlayerProfile& p = session.Context().Profile();
    p.mPass[0] = 0;
    p.mStage[0] = 1;
    p.mLevel[0] = 2;
    LevelData level = MakeFixtureLevel(MODE_ADVENTURE);
    level.mRecordScore = 700;
    // These arguments repeat the pass, stage and level set above. With other numbers the level
    // would land in a file that StartLevel does not open.
    const std::string file = LevelFileName(MODE_ADVENTURE, 0, 1, 2);
    Write(file, level);
    ASSERT_TRUE(session.Game()->StartLevel(MODE_ADVENTURE, false));
    // No player record exists at this point, so the 700 stored in the level file stands.
    EXPECT_EQ(gLevelData.mRecordScore, 700u);

    SetUserFileFolder(USER_FOLDER_DATA, "player", true);
    const std::string record = LevelRecordPath(file.c_str());
    // The record path reuses the middle of the level path: 12 characters drop "data/levels/", and
    // the 16 taken off the length cover those and the 4 of ".lev".
    ASSERT_EQ(record, "player/records/" + file.substr(12, file.size() - 16) + ".rec");
    std::filesystem::create_directories(std::filesystem::path(record).parent_path());
    // The four bytes are a little-endian number: 0x84 + 0x03 * 256 = 132 + 768 = 900. The explicit
    // length of 4 keeps the two zero bytes, at which a plain literal would end. The stream is a
    // temporary, so the file is flushed and closed before StartLevel reads it.
    std::ofstream(record, std::ios::binary) << std::string("\x84\x03\0\0", 4);
    ASSERT_TRUE(session.Game()->StartLevel(MODE_ADVENTURE, false));
    EXPECT_EQ(gLevelData.mRecordScore, 900u);
    SetUserFileFolder(USER_FOLDER_DATA, "", true);
}

// Fixes how far a start gets when there is no file to read: the decor state is reset and the title
// is written, but the level data already in memory stays.
TEST(LevelStart, AMissingFileFailsAfterTheTitle)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 1, error)) << error;
    CGame& game = *session.Game();
    // A marker value: if the failed start replaced or cleared gLevelData, 4321 would be gone.
    gLevelData.mHeaderA = 4321;
    session.Context().Profile().mLevel[0] = 9;
    // Set to something other than DECOR_UNSET, so that the reset made by StartLevel can be seen
    // even though the call fails.
    gDecorState = DECOR_IN_PLACE;
    EXPECT_FALSE(game.StartLevel(MODE_ADVENTURE, false));
    EXPECT_EQ(gDecorState, DECOR_UNSET);
    EXPECT_STREQ(game.mStageTitle, "Stage 1-9");
    EXPECT_EQ(gLevelData.mHeaderA, 4321);
    EXPECT_EQ(gLevelData.mTracks.size(), 1u);
}

// The pairs are a pass and a stage. They cover a pass past the last, a stage past the last on pass
// 0, a negative pass, and a stage that is too high only for pass 4, where stage 5 still has a
// file.
TEST(LevelStart, AProfileOutsideTheFileTableFails)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 1, error)) << error;
    // Only the first element names std::pair. The type of the list is deduced from it and the
    // other braces convert to it.
    for (auto [pass, stage] : { std::pair { 5, 1 }, { 0, 26 }, { -1, 0 }, { 4, 6 } }) {
        session.Context().Profile().mPass[0] = pass;
        session.Context().Profile().mStage[0] = stage;
        EXPECT_FALSE(session.Game()->StartLevel(MODE_ADVENTURE, false)) << pass << " " << stage;
    }
}

namespace {

// One way to spoil a level that is otherwise good. mBreak changes a fresh fixture of mode mMode in
// place, and mName identifies the case in a failure message.
struct Refusal {
    const char* mName;
    int mMode;
    std::function<void(LevelData&)> mBreak;
};

// Every variant is broken alike unless the case says otherwise.
void EachVariant(LevelData& level, const std::function<void(LevelVariant&)>& change)
{
    // The caller need not know which variant the pass of the profile will select.
    for (LevelVariant& v : level.mVariants)
        change(v);
}

// Builds a short straight track with x at 100, 104, 108, 112 and 116. It has one point more than
// the "4 points" case below, so a level made of such tracks is not short of points.
TrackData FivePointTrack()
{
    TrackData track;
    for (int i = 0; i < 5; ++i)
        track.mPoints.push_back({ 100.0f + 4.0f * static_cast<float>(i), 100.0f });
    track.mBaseSpeed = 50;
    return track;
}

} // namespace

// Each case starts a good level, puts a broken one in the file for pass 1, stage 1, level 1, and
// starts again. The second start has to fail without touching gLevelData, so the checks on a level
// must be finished before it replaces the current one.
TEST(LevelStart, UntrustedLevelsAreRefusedAndLeaveTheLevelAsItWas)
{
    // Many cases sit just past a limit: 1001 for a chain, 26 columns, 10000.5 for a coordinate,
    // 65,537 for a marker. mChainLength serves two purposes, as the chain length in adventure and
    // as the number of columns in arcade, where 1 is already too few. A marker has to start at 0
    // or later and before the number of points.
    const Refusal cases[] = {
        { "score target 0", MODE_ADVENTURE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mScoreTarget = 0; }); } },
        { "no colour", MODE_ACTION,
            [](LevelData& l) {
                // Without a single flag set, the level would have no colours to deal out.
                EachVariant(l, [](LevelVariant& v) {
                    for (uint8_t& f : v.mColorFlags)
                        f = 0;
                });
            } },
        { "rack 0", MODE_ARCADE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mRackSize = 0; }); } },
        { "rack -3", MODE_ADVENTURE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mRackSize = -3; }); } },
        { "variant track count", MODE_ADVENTURE, [](LevelData& l) { l.mVariants[1].mTrackCount = 2; } },
        { "21 tracks", MODE_ACTION,
            [](LevelData& l) {
                // The track list and the count in the variants grow together, so that the number
                // 21 is at fault and not a mismatch between the two, which has its own case.
                l.mTracks.assign(21, FivePointTrack());
                EachVariant(l, [](LevelVariant& v) { v.mTrackCount = 21; });
            } },
        { "4 points", MODE_ADVENTURE, [](LevelData& l) { l.mTracks[0].mPoints.resize(4); l.mTracks[0].mMarkers.clear(); } },
        { "chain -1", MODE_ADVENTURE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mChainLength = -1; }); } },
        { "chain 1001", MODE_ADVENTURE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mChainLength = 1001; }); } },
        { "arcade without track", MODE_ARCADE,
            [](LevelData& l) {
                // Both are emptied for the same reason: the case is about having no track, not
                // about a wrong count.
                l.mTracks.clear();
                EachVariant(l, [](LevelVariant& v) { v.mTrackCount = 0; });
            } },
        { "1 column", MODE_ARCADE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mChainLength = 1; }); } },
        { "26 columns", MODE_ARCADE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mChainLength = 26; }); } },
        { "bonus interval 0", MODE_ARCADE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mBonusInterval = 0; }); } },
        { "point beyond 10,000", MODE_ADVENTURE, [](LevelData& l) { l.mTracks[0].mPoints[7].mY = 10000.5f; } },
        { "end marker beyond", MODE_ACTION, [](LevelData& l) { l.mTracks[0].mEndX = -10001; } },
        { "marker before the track", MODE_ADVENTURE, [](LevelData& l) { l.mTracks[0].mMarkers[0].mStart = -0.5f; } },
        { "marker after the track", MODE_ACTION,
            [](LevelData& l) { l.mTracks[0].mMarkers[2].mStart = static_cast<float>(l.mTracks[0].mPoints.size()); } },
        { "marker of 65,537 px", MODE_ADVENTURE, [](LevelData& l) { l.mTracks[0].mMarkers[2].mLength = 65537; } },
        { "deflector beyond", MODE_ADVENTURE, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mSpots[0].mX = 20000; }); } },
        { "coin spot beyond", MODE_ACTION, [](LevelData& l) { EachVariant(l, [](LevelVariant& v) { v.mEvents[0].mY = -2147483647; }); } },
    };
    for (const Refusal& c : cases) {
        PlaySession session;
        std::string error;
        SessionProfile profile;
        // Pass 1 selects variant 1, the one that the "variant track count" case breaks on its own.
        profile.mPass = 1;
        ASSERT_TRUE(session.Start(MakeFixtureLevel(c.mMode), c.mMode, 1, profile, error)) << c.mName << error;
        LevelData bad = MakeFixtureLevel(c.mMode);
        c.mBreak(bad);
        // Replaces the good level that Start played from this same path. The numbers are pass,
        // stage and level, and match the profile.
        Write(LevelFileName(c.mMode, 1, 1, 1), bad);
        // The marker and the track count are taken after the good start and before the bad one, so
        // they describe the level that has to survive.
        gLevelData.mHeaderB = 99;
        const size_t tracks = gLevelData.mTracks.size();
        EXPECT_FALSE(session.Game()->StartLevel(c.mMode, false)) << c.mName;
        EXPECT_EQ(gLevelData.mHeaderB, 99) << c.mName;
        EXPECT_EQ(gLevelData.mTracks.size(), tracks) << c.mName;
    }
}

// Flags become lists of numbers. A colour is listed by its flag index, and a bonus by its index
// plus one after a leading 0, so bonus flags 0 and 15 give 1 and 16. Arcade has one more 16
// straight after the leading 0.
TEST(LevelStart, ColourAndBonusLists)
{
    for (int mode : { MODE_ADVENTURE, MODE_ARCADE }) {
        LevelData level = MakeFixtureLevel(mode);
        EachVariant(level, [](LevelVariant& v) {
            for (uint8_t& f : v.mColorFlags)
                f = 0;
            for (uint8_t& f : v.mBonusFlags)
                f = 0;
            v.mColorFlags[1] = v.mColorFlags[3] = v.mColorFlags[5] = 1;
            v.mBonusFlags[0] = v.mBonusFlags[15] = 1;
        });
        PlaySession session;
        std::string error;
        ASSERT_TRUE(session.Start(level, mode, 1, error)) << error;
        EXPECT_EQ(session.Game()->mLevelColors, (std::vector<int32_t> { 1, 3, 5 }));
        if (mode == MODE_ARCADE)
            EXPECT_EQ(session.Game()->mBonusKinds, (std::vector<int32_t> { 0, 16, 1, 16 }));
        else
            EXPECT_EQ(session.Game()->mBonusKinds, (std::vector<int32_t> { 0, 1, 16 }));
    }
}

// Adventure levels past the first pass may swap the speed of the file for 0.1, depending on the
// level number. Difficulty then acts on the result: 0 takes off 0.03, 1 leaves it and 2 doubles
// it, as in 0.1 to 0.2 or 0.5 to 1.0. Action goes by the file's speed even on pass 2, and arcade
// adds a small amount instead of doubling.
TEST(LevelStart, TrackSpeedsByPassLevelAndDifficulty)
{
    struct Case {
        int mMode;
        int mPass;
        int mStage;
        int mLevel;
        int mDifficulty;
        // The speed expected after the start. For arcade it is the amount added to the speed in
        // the file.
        float mSpeed;
    };
    // The fixture's tracks run at 0.5 (arcade 0.4).
    const Case cases[] = {
        { MODE_ADVENTURE, 2, 2, 5, 0, static_cast<float>(0.1f - 0.03) },
        { MODE_ADVENTURE, 2, 2, 5, 2, 0.2f },
        { MODE_ADVENTURE, 2, 2, 5, 1, 0.1f },
        { MODE_ADVENTURE, 0, 2, 5, 1, 0.5f },
        { MODE_ADVENTURE, 2, 2, 4, 1, 0.5f },
        { MODE_ADVENTURE, 4, 1, 6, 1, 0.1f }, // file 3, level 6
        { MODE_ADVENTURE, 4, 5, 5, 1, 0.1f }, // file 2, level 5
        { MODE_ACTION, 2, 2, 5, 2, 1.0f },
        { MODE_ACTION, 2, 2, 5, 0, static_cast<float>(0.5f - 0.03) },
        { MODE_ARCADE, 0, 1, 1, 0, -0.03f },
        { MODE_ARCADE, 0, 1, 1, 2, 0.02f },
    };
    for (const Case& c : cases) {
        SessionProfile profile;
        profile.mPass = c.mPass;
        profile.mStage = c.mStage;
        profile.mLevel = c.mLevel;
        profile.mDifficulty = c.mDifficulty;
        PlaySession session;
        std::string error;
        ASSERT_TRUE(session.Start(MakeFixtureLevel(c.mMode), c.mMode, 1, profile, error)) << error;
        float expected = c.mSpeed;
        if (c.mMode == MODE_ARCADE) {
            // Arcade adds to the speed as read.
            LevelData read;
            // The speed is read back from the file that Start played, because the comparison below
            // is exact and has to begin from the same float. The sum is formed in double and
            // narrowed once at the end.
            ASSERT_TRUE(LoadLevel(LevelFileName(c.mMode, c.mPass, c.mStage, c.mLevel).c_str(), &read, 0, 800, 600, false));
            expected = static_cast<float>(read.mTracks[0].mSpeed + static_cast<double>(c.mSpeed));
        }
        EXPECT_EQ(gLevelData.mTracks[0].mSpeed, expected) << c.mMode << " " << c.mPass << " " << c.mDifficulty;
    }
    // Subtracting the double 0.03 from a float is done in double precision. This shows that
    // narrowing the result gives exactly 0.07f, so the cases above can be read as that number.
    EXPECT_EQ(static_cast<float>(0.1f - 0.03), 0.07f);
}

// A fresh start adjusts the level data in place, for the decorations and for the difficulty. A
// restart works on that same data and must not adjust it again: a second round would move the spot
// from (82, 84) to (64, 68) and raise the speed from 1.0 to 2.0.
TEST(LevelStart, ARestartKeepsTheLevelAsTheFreshStartLeftIt)
{
    LevelData level = MakeFixtureLevel(MODE_ADVENTURE);
    EachVariant(level, [](LevelVariant& v) {
        v.mSpots[0].mX = 100;
        v.mSpots[0].mY = 100;
    });
    SessionProfile profile;
    profile.mDifficulty = 2;
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(level, MODE_ADVENTURE, 1, profile, error)) << error;
    // The spot moves by 18 to the left and 16 up from the (100, 100) in the file.
    EXPECT_EQ(gLevelData.mVariants[0].mSpots[0].mX, 82);
    EXPECT_EQ(gLevelData.mVariants[0].mSpots[0].mY, 84);
    EXPECT_EQ(gLevelData.mTracks[0].mSpeed, 1.0f);
    // Kept for comparison, because a restart that appended to the list without clearing it would
    // make it longer.
    const size_t sprites = session.Game()->mTrackPoints[1].size();
    // With the file gone, the restart can succeed only from the level already in memory.
    std::filesystem::remove(LevelFileName(MODE_ADVENTURE, 0, 1, 1));
    // Play has to move on first. Otherwise the intro timer could still hold its full 500 and would
    // not show that the restart set it again.
    session.Run(300);
    ASSERT_TRUE(session.Game()->StartLevel(MODE_ADVENTURE, true));
    EXPECT_EQ(gLevelData.mVariants[0].mSpots[0].mX, 82);
    EXPECT_EQ(gLevelData.mVariants[0].mSpots[0].mY, 84);
    EXPECT_EQ(gLevelData.mTracks[0].mSpeed, 1.0f);
    EXPECT_EQ(session.Game()->mTrackPoints[1].size(), sprites);
    EXPECT_EQ(session.Game()->mIntroTimer.mRemaining, 500);
    EXPECT_TRUE(session.Game()->mInputOn);
}

// Adventure sets up 20 chain slots whatever the number of tracks, and action one for each track.
// With three tracks, adventure has a single chain active and action has three.
TEST(LevelStart, ChainSlotsAndRunOutCounts)
{
    for (size_t tracks : { 1u, 2u, 3u }) {
        for (int mode : { MODE_ADVENTURE, MODE_ACTION }) {
            LevelData level = MakeFixtureLevel(mode);
            level.mTracks.assign(tracks, level.mTracks[0]);
            // The count has to follow the track list, or the level would be refused.
            EachVariant(level, [tracks](LevelVariant& v) { v.mTrackCount = static_cast<uint32_t>(tracks); });
            PlaySession session;
            std::string error;
            ASSERT_TRUE(session.Start(level, mode, 1, error)) << error;
            CGame& game = *session.Game();
            // Three tracks give 1 in both modes, although an action level then has three active
            // chains.
            EXPECT_EQ(game.mRunOutTracksLeft, tracks <= 2 ? tracks : 1u);
            EXPECT_EQ(game.mEyeMarkers.size(), tracks);
            EXPECT_EQ(gBonusOverlayOffset, 0);
            EXPECT_EQ(gMarkedStretches.size(), tracks);
            EXPECT_EQ(gTrackPointAngles.size(), tracks);
            if (mode == MODE_ADVENTURE) {
                ASSERT_EQ(game.mChains.size(), 20u);
            } else {
                ASSERT_EQ(game.mChains.size(), tracks);
            }
            // One chain per track, or a single one on track 0 from three tracks on.
            const size_t launched = mode == MODE_ACTION || tracks <= 2 ? tracks : 1u;
            if (mode == MODE_ADVENTURE) {
                // The slots are filled from the front, so the next one to use is the number of
                // chains already launched.
                EXPECT_EQ(gNextChainSlot, static_cast<int32_t>(launched));
            }
            for (size_t i = 0; i < game.mChains.size(); ++i) {
                // Ids count from 1, so slot 0 holds chain 1. Unused slots have their id too.
                EXPECT_EQ(game.mChains[i].mId, static_cast<int32_t>(i) + 1);
                EXPECT_EQ(game.mChains[i].mActive, i < launched) << i;
            }
        }
    }
}

// Arcade places an eye at each pole, with a danger line between them, and uses timer lengths of
// its own: the slow timer has 600 here and 420 in adventure.
TEST(LevelStart, ArcadePolesEyesAndSpark)
{
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ARCADE), MODE_ARCADE, 1, error)) << error;
    CGame& game = *session.Game();
    EXPECT_EQ(game.mPoleLeft.mX, 10);
    EXPECT_EQ(game.mPoleRight.mX, 682);
    EXPECT_EQ(gBonusOverlayOffset, 6);
    EXPECT_EQ(game.mGridMaxRows, 19);
    EXPECT_EQ(game.mGridLastColumn, 18);
    EXPECT_EQ(game.mStopTimer.mDuration, 1200);
    EXPECT_EQ(game.mGuideTimer.mDuration, 4000);
    EXPECT_EQ(game.mSlowTimer.mDuration, 600);
    EXPECT_EQ(game.mBackTimer.mDuration, 150);
    ASSERT_EQ(game.mEyeMarkers.size(), 1u);
    const EyeMarker& m = game.mEyeMarkers[0];
    // The danger line image is 40 wide, the eye image 36.
    EXPECT_EQ(m.mTrackOrSegments, (682 - 50 - 10 + 7) / 40);
    // The eye is centred in a width of 101: 65 / 2 gives 32 with the half dropped, so the eyes
    // stand at 42 and 717.
    EXPECT_EQ(m.mEye1X, (101 - 36) / 2 + 10);
    EXPECT_EQ(m.mEye1Y, 470);
    EXPECT_EQ(m.mEye2X, (101 - 36) / 2 + 685);
    EXPECT_EQ(m.mEye2Y, 470);
    EXPECT_EQ(m.mEye1Frame, 0);
    EXPECT_EQ(m.mEye2Frame, 5);
    EXPECT_EQ(m.mEyePeriod, 10);
    EXPECT_EQ(m.mState, EYE_CLOSED);
    EXPECT_EQ(m.mMarkerX, 0);
    EXPECT_EQ(m.mChain, nullptr);
    EXPECT_EQ(game.mAlarmSparkX, 68);
    EXPECT_EQ(game.mAlarmSparkY, 475);
    EXPECT_EQ(game.mAlarmGlowAlpha, 128);
    EXPECT_FALSE(game.mAlarmGlowFalling);
}

// Each point takes its angle from the step to the next one. A step with growing y gives -1.57, one
// with falling y 1.57, and a level step 0. A step to the left is marked by the flip and not by a
// half turn. The last point has no next one and keeps 0 without a flip.
TEST(LevelStart, TrackPointAnglesAndTheEyesAtTheEnd)
{
    LevelData level = MakeFixtureLevel(MODE_ACTION);
    TrackData& track = level.mTracks[0];
    // The path goes right, down, back up and then left twice, so each direction occurs at least
    // once.
    track.mPoints = { { 100, 100 }, { 110, 100 }, { 110, 110 }, { 110, 100 }, { 100, 100 }, { 90, 100 } };
    // The markers were made for the fixture's own track. One that starts at or beyond the six
    // points left here would have the level refused.
    track.mMarkers.clear();
    track.mEndX = 300;
    track.mEndY = 200;
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(level, MODE_ACTION, 1, error)) << error;
    ASSERT_EQ(gTrackPointAngles.size(), 1u);
    const std::vector<TrackPointAngle>& angles = gTrackPointAngles[0];
    ASSERT_EQ(angles.size(), 6u);
    EXPECT_EQ(angles[0].mAngle, 0.0f);
    // The expected value is 1.57 itself. Half of pi is about 1.5708, which EXPECT_FLOAT_EQ would
    // not accept.
    EXPECT_FLOAT_EQ(angles[1].mAngle, -1.57f);
    EXPECT_FLOAT_EQ(angles[2].mAngle, 1.57f);
    EXPECT_EQ(angles[3].mAngle, 0.0f);
    EXPECT_EQ(angles[5].mAngle, 0.0f);
    const bool flips[] = { false, false, false, true, true, false };
    for (size_t j = 0; j < 6; ++j)
        EXPECT_EQ(angles[j].mFlip, flips[j]) << j;
    const EyeMarker& m = session.Game()->mEyeMarkers[0];
    // The marker sits exactly on the end position of the track. The eyes are set from it by 53 and
    // 75 across and 22 down.
    EXPECT_EQ(m.mMarkerX, 300);
    EXPECT_EQ(m.mMarkerY, 200);
    EXPECT_EQ(m.mEye1X, 353);
    EXPECT_EQ(m.mEye1Y, 222);
    EXPECT_EQ(m.mEye2X, 375);
    EXPECT_EQ(m.mEye2Y, 222);
    EXPECT_EQ(m.mTrackOrSegments, 0);
}

// A new level does not drop the decorations of the last one: they move to the gPrevDecor layers,
// while the current layers take what the new file has.
TEST(LevelStart, DecorationsMoveToThePreviousLayers)
{
    LevelData level = MakeFixtureLevel(MODE_ADVENTURE);
    EachVariant(level, [](LevelVariant& v) {
        DecorEntry front;
        std::strcpy(front.mImageKey, "dekor2_2");
        DecorEntry back;
        std::strcpy(back.mImageKey, "palm");
        back.mBehind = 1;
        v.mDecor = { front, back };
        v.mDecorCount = 2;
    });
    SessionProfile profile;
    profile.mStage = 3;
    PlaySession session;
    std::string error;
    ASSERT_TRUE(session.Start(level, MODE_ADVENTURE, 1, profile, error)) << error;
    EXPECT_EQ(gDecorState, DECOR_ARRIVING);
    ASSERT_EQ(gDecorFront.Size(), 1u);
    // The addresses are compared, so this checks which global the decoration follows and not what
    // that shift happens to be.
    EXPECT_EQ(gDecorFront.mShifts[0], &gMiddleLayerShift);
    ASSERT_EQ(gDecorBack.Size(), 1u);
    EXPECT_EQ(gDecorBack.mShifts[0], &gFrontLayerShift);

    // Replaces the decorated level at the path of the running stage with the plain fixture, whose
    // empty decor leaves both current layers empty after the start.
    Write(LevelFileName(MODE_ADVENTURE, 0, 3, 1), MakeFixtureLevel(MODE_ADVENTURE));
    ASSERT_TRUE(session.Game()->StartLevel(MODE_ADVENTURE, false));
    EXPECT_TRUE(gDecorFront.Empty());
    EXPECT_TRUE(gDecorBack.Empty());
    EXPECT_EQ(gPrevDecorFront.Size(), 1u);
    EXPECT_EQ(gPrevDecorBack.Size(), 1u);
}

// Collects what a start in adventure sets besides the level data. The win timer has its duration
// loaded but is not running, whereas the intro and wobble timers are under way.
TEST(LevelStart, TimersBannerAndTexts)
{
    PlaySession session;
    std::string error;
    SessionProfile profile;
    profile.mScore = 12345;
    profile.mLives = 4;
    profile.mGold = 7;
    ASSERT_TRUE(session.Start(MakeFixtureLevel(MODE_ADVENTURE), MODE_ADVENTURE, 1, profile, error)) << error;
    CGame& game = *session.Game();
    EXPECT_EQ(game.mIntroTimer.mRemaining, 500);
    EXPECT_TRUE(game.mWobbleTimer.IsRunning());
    EXPECT_FALSE(game.mWinTimer.IsRunning());
    EXPECT_EQ(game.mWinTimer.mDuration, 500);
    EXPECT_EQ(game.mLoseTimer.mDuration, 400);
    EXPECT_EQ(game.mCoinPauseTimer.mDuration, 2500);
    EXPECT_EQ(game.mCoinShownTimer.mDuration, 700);
    EXPECT_EQ(game.mDrunkTimer.mDuration, 40);
    EXPECT_EQ(game.mFullBarTimer.mDuration, 50);
    EXPECT_EQ(game.mSlowTimer.mDuration, 420);
    EXPECT_EQ(game.mBanner.mTitle, "Stage 1-1");
    EXPECT_EQ(game.mBanner.mText, "The first level");
    EXPECT_EQ(game.mBanner.mDuration, 500);
    // The banner points at a member of the game itself, so the pointer is good only as long as
    // this game object lives.
    EXPECT_EQ(game.mBanner.mArea, &game.mBannerArea);
    EXPECT_EQ(game.mBannerArea.mWidth, 800);
    EXPECT_EQ(game.mBannerArea.mHeight, 600);
    // The score is grouped in thousands. Lives and coins are plain character arrays and need the
    // string comparison below.
    EXPECT_EQ(game.mScoreText, "12,345");
    EXPECT_STREQ(game.mLivesText, "4");
    EXPECT_STREQ(game.mCoinsText, "7");
    EXPECT_EQ(gBonusTicks, -1200);
    EXPECT_EQ(gCurrentGame, &game);
    EXPECT_TRUE(game.mInputOn);
    // The six trails wait at x -100 and differ in speed by steps of 4: 0, 4, 8, 12, 16 and 20.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(game.mRunOutTrails[i].mX, -100.0f);
        EXPECT_EQ(game.mRunOutTrails[i].mSpeed, 4.0f * static_cast<float>(i));
    }
}
