/*
 * Tests how the global font and sound handles are filled from a resource manager, and how typed
 * words are matched against the key buffer. A stub manager logs each id it is asked for and throws
 * for those declared missing, which the taking functions turn into a result of false. Both the
 * handles and gKeyBuffer are globals, so the tests first put the ones they check into a known
 * state.
 */
#include "framework/resources/ResourceManager.h"
#include "game/foundation/KeyBuffer.h"
#include "game/foundation/ResourceHandles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

class StubFont : public Font {
public:
    Font* Duplicate() override { return new StubFont(*this); }
};

// A manifest whose every id exists except the ones listed; records what was
// asked for. Sounds get the ids 1, 2, ... in the order asked.
class ManifestStub : public ResourceManager {
public:
    explicit ManifestStub(std::set<std::string> missing)
        : mMissing(std::move(missing))
    {
    }
    Font* RequireFont(const std::string& id) override
    {
        // The id is logged before the check, so a missing one also appears in mAsked as the last
        // id asked for.
        mAsked.push_back(id);
        if (mMissing.count(id) != 0)
            throw ResourceManagerException("Font resource not found: " + id);
        // All ids share one font, so its address shows only that a handle was set. The order in
        // mAsked covers which ids were requested.
        return &mFont;
    }
    int RequireSound(const std::string& id) override
    {
        mAsked.push_back(id);
        if (mMissing.count(id) != 0)
            throw ResourceManagerException("Sound resource not found: " + id);
        // The number goes up only after the check, so a missing sound uses up no id.
        return ++mNextSound;
    }

    std::set<std::string> mMissing;
    std::vector<std::string> mAsked;
    StubFont mFont;
    int mNextSound = 0;
};

const std::vector<std::string> kGameIds = { "FONT_GENERAL", "FONT_GENERAL_BLACK", "FONT_MINI_SCORE",
    "FONT_NUMBER_SMALL", "FONT_STAGE", "FONT_STAGE_NAME", "FONT_STAT_SCORES_BIG", "FONT_STAT_TEXT", "FONT_STAT_WHITE",
    "FONT_STAT_YELOW", "FONT_TUTORIAL", "SOUND_BACK_TR", "SOUND_BLACK_KAPUT", "SOUND_BOMB", "SOUND_BOMB_TR",
    "SOUND_BRULIK", "SOUND_BUTTON", "SOUND_CBOMB_TR", "SOUND_CICI", "SOUND_CLOSE_MUND", "SOUND_DBOMB",
    "SOUND_DBOMB_TR", "SOUND_DEFEAT", "SOUND_FENIX", "SOUND_FENIX_TR", "SOUND_FULL_BAR", "SOUND_GUIDE_TR",
    "SOUND_GUN_MOVE", "SOUND_INTER_0", "SOUND_INTER_1", "SOUND_INTER_2", "SOUND_NINJA", "SOUND_NINJA_TR",
    "SOUND_NON_SL", "SOUND_OPEN_MUND", "SOUND_OUT_SCREEN", "SOUND_PAUSE_TR", "SOUND_RAINBOW", "SOUND_RAINBOW_TR",
    "SOUND_RECOLOR_FENIX", "SOUND_RECOLOR_FENIX_TR", "SOUND_ROCKETB_TR", "SOUND_ROCKET_TR", "SOUND_SHOT",
    "SOUND_SL0_0", "SOUND_SL0_1", "SOUND_SL0_2", "SOUND_SL1", "SOUND_SL2", "SOUND_SL3", "SOUND_SL4", "SOUND_SLIDE",
    "SOUND_SLOW_TR", "SOUND_START", "SOUND_STOLB_0", "SOUND_STOLB_1", "SOUND_STOLB_2", "SOUND_SWAP",
    "SOUND_TRIPLE_ROCK_TR", "SOUND_UP_TR", "SOUND_WARNING", "SOUND_WIN" };

// Resets the handles that the tests look at. A font handle may still hold the address of an
// earlier stub's font, and the sounds get -1, which the stub never returns because its ids start
// at 1.
void ClearSomeHandles()
{
    FONT_GENERAL = nullptr;
    FONT_STAGE = nullptr;
    FONT_TUTORIAL = nullptr;
    SOUND_BACK_TR = -1;
    SOUND_BUTTON = -1;
    SOUND_WARNING = -1;
    SOUND_WIN = -1;
    SOUND_START_GAME = -1;
}

} // namespace

TEST(ResourceHandles, AllSixtyTwoIdsAreTakenInOrderUnderTheirOwnNames)
{
    ClearSomeHandles();
    ManifestStub manifest({});
    EXPECT_TRUE(TakeGameResourceIds(&manifest));
    EXPECT_EQ(manifest.mAsked, kGameIds);
    EXPECT_EQ(FONT_GENERAL, &manifest.mFont);
    EXPECT_EQ(FONT_TUTORIAL, &manifest.mFont);
    EXPECT_EQ(SOUND_BACK_TR, 1);
    EXPECT_EQ(SOUND_BUTTON, 6);
    // The 62 ids are 11 fonts followed by 51 sounds, so the last sound gets 51.
    EXPECT_EQ(SOUND_WIN, 51);
    EXPECT_EQ(SOUND_START_GAME, -1) << "not of the group \"Game\"";
}

TEST(ResourceHandles, TheFirstMissingIdEndsTheTakingWithTheEarlierHandlesKept)
{
    ClearSomeHandles();
    ManifestStub withoutWin({ "SOUND_WIN" });
    EXPECT_FALSE(TakeGameResourceIds(&withoutWin));
    // "SOUND_WIN" is the last id, so all 62 are requested and only this handle keeps its old
    // value.
    EXPECT_EQ(withoutWin.mAsked.size(), 62u);
    EXPECT_EQ(FONT_GENERAL, &withoutWin.mFont);
    EXPECT_EQ(SOUND_WARNING, 50);
    EXPECT_EQ(SOUND_WIN, -1);

    ClearSomeHandles();
    // "SOUND_BUTTON" is missing too but is never asked for: the taking ends at "FONT_STAGE", the
    // fifth id, and no sound handle is touched.
    ManifestStub withoutStage({ "FONT_STAGE", "SOUND_BUTTON" });
    EXPECT_FALSE(TakeGameResourceIds(&withoutStage));
    EXPECT_EQ(withoutStage.mAsked.back(), "FONT_STAGE");
    EXPECT_EQ(FONT_GENERAL, &withoutStage.mFont);
    EXPECT_EQ(FONT_STAGE, nullptr);
    EXPECT_EQ(FONT_TUTORIAL, nullptr);
    EXPECT_EQ(SOUND_BACK_TR, -1);
}

TEST(ResourceHandles, TheLoadingGroupHasTheStartSound)
{
    ClearSomeHandles();
    ManifestStub present({});
    EXPECT_TRUE(TakeLoadingResourceIds(&present));
    EXPECT_EQ(present.mAsked, (std::vector<std::string> { "SOUND_START_GAME" }));
    // The fresh stub numbers from 1 again, and this group asks it for a single sound.
    EXPECT_EQ(SOUND_START_GAME, 1);
    ManifestStub missing({ "SOUND_START_GAME" });
    EXPECT_FALSE(TakeLoadingResourceIds(&missing));
}

// A word matches only as the end of the buffer, with the same case. Null and the empty word are
// refused, although an empty word would be the end of any text.
TEST(KeyBuffer, AWordMatchesTheEndOfTheBufferAndEmptiesIt)
{
    gKeyBuffer.clear();
    for (char c : std::string("xyCODE"))
        KeyBufferAppend(c);
    EXPECT_FALSE(KeyBufferMatch("CODF"));
    EXPECT_EQ(gKeyBuffer, "xyCODE") << "a failed match leaves the buffer";
    EXPECT_FALSE(KeyBufferMatch("code")) << "case counts";
    EXPECT_FALSE(KeyBufferMatch("wxyCODE")) << "longer than the buffer";
    EXPECT_FALSE(KeyBufferMatch(""));
    EXPECT_FALSE(KeyBufferMatch(nullptr));
    EXPECT_EQ(gKeyBuffer, "xyCODE");
    // The match removes the whole buffer, including the "xy" in front, so the same typing cannot
    // count twice and the next call fails.
    EXPECT_TRUE(KeyBufferMatch("CODE"));
    EXPECT_EQ(gKeyBuffer, "");
    EXPECT_FALSE(KeyBufferMatch("CODE"));
}
