/*
 * Runs the application's loading body against a fixture's own data tree and checks what it leaves
 * in the process-wide handles, image tables, decoration lists and completion flags. A test that
 * needs other data changes the tree first, then calls Start, which brings up the company logo, and
 * then Load, which does the loading itself. Failures are read from the recorded fatal boxes, the
 * exit status and the count of finished items. Because the results live in globals, the loops
 * build a new fixture for each case and count on it to begin from a clean state.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "game/foundation/DataWriters.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// The loading body and the adventure decorations it builds.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// The sum, 62, is what the finished-item counter must read after a full load, so adding or
// removing a font or sound in the group changes it.
constexpr int kGameGroupItems = 11 + 51; // fonts and sounds

// Cuts only the first occurrence, and returns the text unchanged when the line is not found. The
// line must therefore match the manifest character for character, or a test goes on with a
// complete group.
std::string WithoutLine(std::string text, const std::string& line)
{
    const size_t at = text.find(line);
    if (at != std::string::npos)
        text.erase(at, line.size());
    return text;
}

std::string TextTable(const std::vector<std::pair<std::string, std::string>>& texts)
{
    std::vector<TextEntry> entries;
    for (const auto& [key, text] : texts) {
        TextEntry entry;
        std::strcpy(entry.mKey, key.c_str());
        std::strcpy(entry.mText, text.c_str());
        entries.push_back(entry);
    }
    std::string bytes;
    EncodeTextTable(entries, bytes);
    return bytes;
}

void WriteProfile(const DataTree& tree, int pass, int stage)
{
    PlayerProfile profile = MakeProfile("Ann", stage);
    // Every mode gets the same pass and stage, so the result does not depend on which mode the
    // loading looks at.
    for (int mode = 0; mode < kModeCount; ++mode) {
        profile.mPass[mode] = pass;
        profile.mStage[mode] = stage;
    }
    tree.Write("profile.dat", ProfileFileBytes({ profile }, "Ann"));
}

DecorEntry Decoration(const char* key, bool behind)
{
    DecorEntry entry;
    std::strncpy(entry.mImageKey, key, sizeof(entry.mImageKey));
    entry.mX = 10;
    entry.mY = 20;
    // This flag decides the list: 1 sends the decoration to gDecorBack, 0 to gDecorFront.
    entry.mBehind = behind ? 1 : 0;
    return entry;
}

// A level file whose variant 0 holds the decorations (no tracks).
std::string LevelWith(const std::vector<DecorEntry>& decorations)
{
    LevelData level;
    level.mVariants[0].mDecor = decorations;
    // The count is a field of its own beside the vector and has to agree with it.
    level.mVariants[0].mDecorCount = static_cast<uint32_t>(decorations.size());
    std::string bytes;
    // A fatal assertion cannot be used in a function that returns a value, so a failed encoding is
    // reported here and the test still goes on.
    EXPECT_TRUE(EncodeLevel(level, bytes));
    return bytes;
}

} // namespace

TEST(GameAppLoading, TheLoadingBodyFillsEverythingAndSetsTheFlagsLast)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    // Start has already recorded the start sound and the loading of menu track 0. Both records are
    // emptied so that the exact lists compared at the end hold only what Load adds.
    app.mEffects.clear();
    app.mMusic->ClearCalls();
    EXPECT_FALSE(IsLoadingComplete());
    f.Load();
    EXPECT_TRUE(IsLoadingCompleteLogo());
    EXPECT_TRUE(IsLoadingComplete());
    EXPECT_EQ(app.mExitStatus, 0);
    EXPECT_TRUE(f.FatalBoxes().empty());

    CEngineImageBase& shared = *app.mSharedLayout;
    EXPECT_EQ(gGameImages.mWater0, shared.GetImage("water0"));
    EXPECT_EQ(gGameImages.mIslandRight, shared.GetImage("island_r"));
    // Without this check the comparison above would also pass if the handle and the lookup were
    // both null.
    EXPECT_NE(gGameImages.mIslandRight, nullptr);
    // Some kinds have no picture of their own, and their slots stay null even after a full load.
    EXPECT_EQ(gGameImages.mKinds[0], nullptr);
    EXPECT_EQ(gGameImages.mKinds[11], nullptr);
    EXPECT_EQ(gGameImages.mKinds[16], shared.GetImage("monetka"));
    EXPECT_NE(gGameImages.mKinds[16], nullptr);
    const char* aims[8] = { "vorn_bomb_g", "vorn_rocket_g", "vorn_rainbow_g", "vorn_tr_rocket_g", "vorn_ninja_g",
        "vorn_alko_g", "vorn_rbomb_g", "vorn_cbomb_g" };
    // The eight names fill consecutive slots from 28 to 35 in this order; for i = 3, slot 31 must
    // hold "vorn_tr_rocket_g".
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gGameImages.mKinds[28 + i], shared.GetImage(aims[i])) << aims[i];
    for (int kind = 0; kind < kCursorKinds; ++kind)
        EXPECT_EQ(gCursorImages[kind], shared.GetImage(("cursor" + std::to_string(kind)).c_str())) << kind;

    EXPECT_EQ(app.mCompletedLoadingThreadTasks.load(), kGameGroupItems);
    EXPECT_NE(SOUND_WIN, 0);
    EXPECT_NE(FONT_GENERAL, nullptr);
    ASSERT_NE(app.mTrackLayer1, nullptr);
    ASSERT_NE(app.mTrackLayer2, nullptr);
    EXPECT_EQ(app.mTrackLayer1->mWidth, 800);
    EXPECT_EQ(app.mTrackLayer2->mHeight, 600);
    EXPECT_EQ(std::count(app.mEffects.begin(), app.mEffects.end(), SOUND_START), 1);
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_START }));
    // Tracks 1 to 5 belong to the loading body; track 0, the menu music, is absent because Start
    // loaded it earlier.
    EXPECT_EQ(app.mMusic->Calls(),
        std::vector<std::string>({ "Load 1 data/sound/game_sample.ogg", "Load 2 data/sound/game_sample2.ogg",
            "Load 3 data/sound/game_sample3.ogg", "Load 4 data/sound/game_sample4.ogg",
            "Load 5 data/sound/game_sample5.ogg" }));
}

TEST(GameAppLoading, MenuMusicAndTheStartSoundComeWithTheCompanyLogo)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    EXPECT_EQ(app.mMusic->Calls(), std::vector<std::string>({ "Load 0 data/sound/menu_sample.ogg" }));
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_START_GAME }));
}

TEST(GameAppLoading, AGroupWithoutItsWinSoundEndsTheRun)
{
    GameAppFixture f;
    const std::string manifest = ReadFileBytes(f.mTree.File("data/data.xml"));
    // The manifest has to be rewritten before Start, so that the application never sees the entry.
    f.mTree.Write("data/data.xml", WithoutLine(manifest, "<Sound id=\"WIN\" path=\"win\" />"));
    TestGameApp& app = f.Start();
    f.Load();
    EXPECT_EQ(f.FatalBoxes(), std::vector<std::string>({ "Sound resource not found: SOUND_WIN" }));
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_EQ(app.mExitStatus, 1);
    // Both flags stay clear after a failure, so nothing that waits for them can take the
    // half-filled handles for a finished load.
    EXPECT_FALSE(IsLoadingCompleteLogo());
    EXPECT_FALSE(IsLoadingComplete());
}

TEST(GameAppLoading, AShutdownDuringTheGroupEndsAfterTheCurrentItem)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    // The start sound of "Loading" was the first; the group has no images,
    // so its sounds come first.
    app.mSounds->mOnLoad = [&](int loaded) {
        // The hook's count covers the whole run: one start sound plus five of the group makes 6.
        // The shutdown is raised while the fifth group item loads; that item is still counted,
        // which gives 5 finished items but 6 loaded sounds.
        if (loaded == 1 + 5)
            app.mShutdown = true;
    };
    f.Load();
    EXPECT_EQ(app.mCompletedLoadingThreadTasks.load(), 5);
    EXPECT_EQ(app.mSounds->mLoaded.size(), 6u);
    EXPECT_FALSE(IsLoadingComplete());
    EXPECT_FALSE(IsLoadingCompleteLogo());
    // The track layers are made only after the group, so an early end leaves them null.
    EXPECT_EQ(app.mTrackLayer1, nullptr);
}

TEST(GameAppLoading, AMissingOrEmptyGameTableEndsTheRunSayingWhich)
{
    for (bool empty : { false, true }) {
        GameAppFixture f;
        if (empty) {
            // An encoded table with no entries is a well-formed file, unlike a missing one, yet it
            // must end the run in the same way.
            std::string bytes;
            EncodeLayoutTable({}, bytes);
            f.mTree.Write("data/game.ddi", bytes);
        } else {
            f.mTree.Remove("data/game.ddi");
        }
        TestGameApp& app = f.Start();
        f.Load();
        // Fatal, because the next line reads element 0.
        ASSERT_EQ(f.FatalBoxes().size(), 1u) << empty;
        EXPECT_NE(f.FatalBoxes()[0].find("data/game.ddi"), std::string::npos) << f.FatalBoxes()[0];
        EXPECT_TRUE(app.mShutdownRequested);
        EXPECT_EQ(app.mExitStatus, 1);
        EXPECT_FALSE(IsLoadingComplete());
        // Zero finished items shows that the table is checked before the first font or sound of
        // the group.
        EXPECT_EQ(app.mCompletedLoadingThreadTasks.load(), 0);
    }
}

TEST(GameAppLoading, TheDigitSeparatorTakesOneCharacterOfItsText)
{
    struct Case {
        bool mHasKey;
        const char* mText;
        const char* mSeparator;
    };
    // A longer text is cut to its first character, so "ab" gives "a". A key with an empty text
    // gives an empty separator, while a missing key falls back to a comma.
    for (const Case& c : { Case { true, ".", "." }, Case { true, "", "" }, Case { true, "ab", "a" },
             Case { false, "", "," } }) {
        GameAppFixture f;
        std::vector<std::pair<std::string, std::string>> texts = { { "loading", "Loading" } };
        if (c.mHasKey)
            texts.push_back({ "razdel", c.mText });
        f.mTree.Write("data/vorns.ddt", TextTable(texts));
        f.Start();
        f.Load();
        EXPECT_STREQ(gDigitSeparator, c.mSeparator) << c.mText;
    }
}

TEST(GameAppLoading, AdventureDecorationsFollowTheirLayers)
{
    struct Case {
        int mStage;
        int32_t* mMiddleDecorShift; // the shift of "dekor2_2"
    };
    // The same "dekor2_2" moves with the middle layer on stage 3 but with the front layer on stage
    // 2; the other decorations here follow the front layer on both stages.
    for (const Case& c : { Case { 3, &gMiddleLayerShift }, Case { 2, &gFrontLayerShift } }) {
        GameAppFixture f;
        WriteProfile(f.mTree, 0, c.mStage);
        // Pass 0 plays the stage's own file.
        f.mTree.Write("data/levels/adventure/level" + std::to_string(c.mStage) + "-1.lev",
            LevelWith({ Decoration("dekor2_2", false), Decoration("dekor1_20", false),
                Decoration("dekor3_2", true), Decoration("palma", false) }));
        TestGameApp& app = f.Start();
        f.Load();
        // Three of the four entries are not behind, and they keep the file's order: "dekor2_2",
        // "dekor1_20", "palma". The sizes are asserted because the indexes below rely on them.
        ASSERT_EQ(gDecorFront.Size(), 3u) << c.mStage;
        ASSERT_EQ(gDecorBack.Size(), 1u);
        EXPECT_STREQ(gDecorFront.mEntries[0].mImageKey, "dekor2_2");
        EXPECT_EQ(gDecorFront.mShifts[0], c.mMiddleDecorShift);
        EXPECT_EQ(gDecorFront.mShifts[1], &gFrontLayerShift);
        EXPECT_EQ(gDecorFront.mShifts[2], &gFrontLayerShift);
        EXPECT_STREQ(gDecorBack.mEntries[0].mImageKey, "dekor3_2");
        EXPECT_EQ(gDecorBack.mShifts[0], &gFrontLayerShift);
        EXPECT_EQ(gDecorFront.mImages[0], app.mSharedLayout->GetImage("dekor2_2"));
        // "palma" has no image in the shared layout; its entry is kept with a null image, so the
        // entry, image and shift lists stay in step.
        EXPECT_EQ(gDecorFront.mImages[2], nullptr);
        EXPECT_EQ(gDecorState.load(), DECOR_IN_PLACE);
    }
}

TEST(GameAppLoading, AVariantWithoutDecorationsOrAMissingFileLeavesTheLists)
{
    for (bool missing : { false, true }) {
        GameAppFixture f;
        WriteProfile(f.mTree, 0, 3);
        if (missing)
            f.mTree.Remove("data/levels/adventure/level3-1.lev");
        else
            f.mTree.Write("data/levels/adventure/level3-1.lev", LevelWith({}));
        // A marker placed before the loading: a size of 1 afterwards means that the list was
        // neither cleared nor added to.
        gDecorFront.Add(nullptr, Decoration("kept", false), &gFrontLayerShift);
        f.Start();
        f.Load();
        EXPECT_EQ(gDecorFront.Size(), 1u) << missing;
        EXPECT_EQ(gDecorState.load(), DECOR_UNSET) << missing;
        // A missing level file is not fatal, unlike a missing game table, and the loading still
        // completes.
        EXPECT_TRUE(IsLoadingComplete());
    }
}
