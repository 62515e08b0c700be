/*
 * Checks how CBaseMenu draws its two poles with their palms, and how it swings the leaves. The
 * fixture gives stages 2 and 3 images of their own, sets fixed pole places and draws the screen
 * into a RecordingImage; the recorded calls become names and positions, which the tests compare
 * with fixed lists. The acceleration option picks between plain and turned draws, a cross-fade
 * overrides it, and the current profile picks the pole and its shift. The globals a test changes
 * must be in place before it draws.
 */
#include "ScreenTestSupport.h"
#include "TestProfiles.h"
#include "support/FakeGameContext.h"
#include "support/RecordingImage.h"
#include "support/ScriptedRandom.h"

#include "framework/graphics/Graphics.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/Profiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kolvi;
using KolviTest::LedgerImage;
using KolviTest::ScriptedRandom;

namespace {

// One drawn image: which, where, and the angle of a turned draw.
struct Drawn {
    std::string mName;
    int mX;
    int mY;
    bool operator==(const Drawn&) const = default;
};

// gtest uses this for its failure text, where a draw reads like pole2/0@210,100.
std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << d.mName << "@" << d.mX << "," << d.mY;
}

class Poles : public KolviTest::ScreenStateTest {
protected:
    void SetUp() override
    {
        ScreenStateTest::SetUp();
        for (int stage : { 2, 3 }) {
            Art& art = mArt[stage];
            art.mShadow = std::make_unique<LedgerImage>(60, 20);
            art.mBack = std::make_unique<LedgerImage>(80, 60);
            art.mFront = std::make_unique<LedgerImage>(70, 50);
            art.mLeaf = std::make_unique<LedgerImage>(40, 30);
            // The context gets bare pointers; mArt keeps the images, and is declared before mApp
            // so that it is destroyed after it.
            mApp.mPalmShadow[stage] = art.mShadow.get();
            mApp.mPalmLeafsBack[stage] = art.mBack.get();
            mApp.mPalmLeafsFront[stage] = art.mFront.get();
            mApp.mPalmLeaf[stage] = art.mLeaf.get();
            for (int p = 0; p < 5; ++p) {
                art.mPoles[p] = std::make_unique<LedgerImage>(30, 400);
                mApp.mStagePoles[stage][p] = art.mPoles[p].get();
            }
        }
        mApp.mStage = 2;
        // Must exist before the screen is built, so that random numbers taken by the constructor
        // come from this script and not by chance.
        ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
        mScreen = std::make_unique<CBaseMenu>();
        mScreen->mApp = &mApp;
        // Both poles are drawn at their x plus the slide of 10: 200 gives 210 and 700 gives 710.
        mScreen->mPoleLeft = { 200, 30, 100, 400 };
        mScreen->mPoleRight = { 700, 30, 100, 400 };
        mScreen->mSlideX = 10;
        gOptionAcceleration = 0;
    }

    // Finds an image by its address among those of stages 2 and 3; "?" stands for anything else,
    // so that an unexpected draw fails the comparison by name.
    std::string NameOf(const Image* image) const
    {
        for (int stage : { 2, 3 }) {
            const Art& art = mArt[stage];
            const std::string s = std::to_string(stage);
            if (image == art.mShadow.get())
                return "shadow" + s;
            if (image == art.mBack.get())
                return "back" + s;
            if (image == art.mFront.get())
                return "front" + s;
            if (image == art.mLeaf.get())
                return "leaf" + s;
            for (int p = 0; p < 5; ++p)
                if (image == art.mPoles[p].get())
                    return "pole" + s + "/" + std::to_string(p);
        }
        return "?";
    }

    // Draws afresh and returns just that draw's calls in order. Colour, angle and slot are left
    // out, but stay readable in mDest.mCalls until the next draw.
    std::vector<Drawn> Draw()
    {
        mDest.mCalls.clear();
        Graphics g(&mDest);
        mScreen->Draw(&g);
        std::vector<Drawn> drawn;
        for (const DrawCall& call : mDest.mCalls)
            drawn.push_back({ NameOf(call.mSource), call.mX, call.mY });
        return drawn;
    }

    struct Art {
        std::unique_ptr<LedgerImage> mShadow, mBack, mFront, mLeaf;
        std::unique_ptr<LedgerImage> mPoles[5];
    };
    Art mArt[6];
    KolviTest::FakeGameContext mApp;
    std::unique_ptr<CBaseMenu> mScreen;
    RecordingImage mDest { 4000, 4000 };
    KolviTest::TestProfiles mProfiles;
};

} // namespace

TEST_F(Poles, ARightPoleAtXZeroHidesPolesAndPalms)
{
    // The left pole keeps its x of 200 and vanishes all the same: the right one's x decides for
    // both.
    mScreen->mPoleRight.mX = 0;
    EXPECT_TRUE(Draw().empty());
}

TEST_F(Poles, WithoutAccelerationEverythingIsDrawnPlainInLayers)
{
    // No profile at all: pole 0 of the stage, no offsets. s = 10.
    const std::vector<Drawn> expected { { "shadow2", 72, 598 }, { "shadow2", 572, 598 }, { "back2", 60, 60 },
        { "back2", 560, 60 }, { "pole2/0", 210, 100 }, { "pole2/0", 710, 100 }, { "front2", 70, 60 },
        { "front2", 570, 60 }, { "leaf2", 190, 60 }, { "leaf2", 690, 60 } };
    EXPECT_EQ(Draw(), expected);
    for (const DrawCall& call : mDest.mCalls)
        EXPECT_EQ(call.mColor, Color::White);
}

TEST_F(Poles, TheProfileChoosesThePoleAndItsOffsets)
{
    PlayerProfile& profile = mProfiles.MakeCurrent();
    gGameMode = MODE_ACTION;
    profile.mPass[MODE_ACTION] = 3;
    profile.mStage[MODE_ACTION] = 4;
    const std::vector<Drawn> drawn = Draw();
    // Two each of shadows, backs, poles, fronts and leaves, in that order; the poles are therefore
    // at 4 and 5.
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn[4], (Drawn { "pole2/3", 225, 100 })) << "stage 4 moves the left pole by 15";
    EXPECT_EQ(drawn[5], (Drawn { "pole2/3", 695, 100 })) << "and the right one by -15";
}

TEST_F(Poles, ProfileValuesOutOfRangeDrawNoPoleAndTakeNoOffsets)
{
    PlayerProfile& profile = mProfiles.MakeCurrent();
    for (int pass : { -1, 5 }) {
        // Poles are numbered 0 to 4, so both values lie just outside. Ten draws less the two poles
        // leave 8.
        profile.mPass[0] = pass;
        profile.mStage[0] = 5;
        const std::vector<Drawn> drawn = Draw();
        EXPECT_EQ(drawn.size(), 8u) << "pass " << pass << ": palms only";
        EXPECT_EQ(profile.mPass[0], pass) << "the stored value is untouched";
    }
    for (int stage : { 0, 6, -3 }) {
        profile.mPass[0] = 1;
        profile.mStage[0] = stage;
        const std::vector<Drawn> drawn = Draw();
        ASSERT_EQ(drawn.size(), 10u);
        EXPECT_EQ(drawn[4], (Drawn { "pole2/1", 210, 100 })) << "stage " << stage;
        EXPECT_EQ(drawn[5], (Drawn { "pole2/1", 710, 100 }));
    }
    // The values left from the loop above would still draw a pole, so its absence comes from the
    // mode.
    gGameMode = 7;
    EXPECT_EQ(Draw().size(), 8u) << "a mode out of range draws no pole";
    // The mode is put right first, so that the empty result can only come from the stage.
    gGameMode = 0;
    mApp.mStage = 6;
    EXPECT_TRUE(Draw().empty()) << "a stage without art draws nothing";
}

TEST_F(Poles, MissingPalmImagesAreSkipped)
{
    mApp.mPalmShadow[2] = nullptr;
    mApp.mPalmLeaf[2] = nullptr;
    mApp.mPalmLeafsBack[2] = nullptr;
    mApp.mPalmLeafsFront[2] = nullptr;
    const std::vector<Drawn> expected { { "pole2/0", 210, 100 }, { "pole2/0", 710, 100 } };
    EXPECT_EQ(Draw(), expected);
    // The accelerated path must cope with the missing images as well, not just the plain one.
    gOptionAcceleration = 1;
    EXPECT_EQ(Draw(), expected);
}

TEST_F(Poles, DuringTheCrossFadeTheTargetStageShowsThroughTheFade)
{
    mApp.mFade = { true, 3, 100 };
    gOptionAcceleration = 1; // turned draws are not used while fading
    const std::vector<Drawn> expected { { "shadow3", 72, 598 }, { "shadow3", 572, 598 }, { "back3", 80, 30 },
        { "back3", 580, 30 }, { "pole3/0", 210, 100 }, { "pole3/0", 710, 100 }, { "front3", 110, 30 },
        { "front3", 610, 30 }, { "leaf3", 250, 30 }, { "leaf3", 730, 30 } };
    // Draw() is not used here, because its Graphics is gone when it returns, and the colourising
    // flag is read from it below.
    mDest.mCalls.clear();
    Graphics g(&mDest);
    mScreen->Draw(&g);
    std::vector<Drawn> drawn;
    for (const DrawCall& call : mDest.mCalls) {
        drawn.push_back({ NameOf(call.mSource), call.mX, call.mY });
        EXPECT_EQ(call.mSlot, "Blit");
        // The fade of 100 out of 255 leaves an alpha of 155.
        EXPECT_EQ(call.mColor, Color(255, 255, 255, 155));
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(g.GetColorizeImages()) << "colourising is switched off after";
}

TEST_F(Poles, WithAccelerationThePalmsAreTurnedByTheirSwings)
{
    gOptionAcceleration = 1;
    mScreen->mBackSwing[0] = 0.01f;
    mScreen->mBackSwing[1] = -0.02f;
    mScreen->mFrontSwing[0] = 0.025f;
    mScreen->mFrontSwing[1] = -0.015f;
    mScreen->mLeafSwing[0] = 0.1f;
    mScreen->mLeafSwing[1] = -0.25f;
    // The result is dropped, since Drawn holds no angle; the calls are read from mDest instead.
    Draw();
    struct Turned {
        std::string mName;
        float mAngle;
        float mCenterX; // where the image's centre lands
        float mCenterY;
    };
    const std::vector<Turned> expected { { "back2", 0.01f, 230, 100 }, { "back2", -0.02f, 730, 100 },
        { "front2", 0.025f, 230, 100 }, { "front2", -0.015f, 730, 100 }, { "leaf2", 0.1f, 250, 100 },
        { "leaf2", -0.25f, 730, 100 } };
    std::vector<const DrawCall*> turned;
    for (const DrawCall& call : mDest.mCalls)
        if (call.mSlot == "BlitRotated")
            turned.push_back(&call);
    ASSERT_EQ(turned.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(NameOf(turned[i]->mSource), expected[i].mName);
        EXPECT_FLOAT_EQ(static_cast<float>(turned[i]->mAngle), expected[i].mAngle);
        // Where a draw starts and where its centre lies are only checked as a sum: the first back
        // palm must give 230.5 and 100.5.
        EXPECT_FLOAT_EQ(turned[i]->mFX + turned[i]->mCenterX, expected[i].mCenterX + 0.5f);
        EXPECT_FLOAT_EQ(turned[i]->mFY + turned[i]->mCenterY, expected[i].mCenterY + 0.5f);
    }
    EXPECT_EQ(mDest.Count("Blit"), 4) << "shadows and poles stay plain";
}

// A limit only counts in the direction of travel. Turning there costs one update, which flips the
// direction and leaves the value alone; otherwise an update moves the leaf by 0.002, the front by
// 0.0003 and the back by 0.0002.
TEST_F(Poles, SwingsStepAndTurnAtTheirLimitsWithoutAStep)
{
    gOptionAcceleration = 1;
    CBaseMenu& s = *mScreen;
    s.mLeafSwing[0] = 0.2f; // at the top, going up: turns
    s.mLeafSwingUp[0] = true;
    s.mLeafSwing[1] = -0.1f; // going down: steps
    s.mLeafSwingUp[1] = false;
    s.mFrontSwing[0] = -0.03f; // at the bottom, going down: turns
    s.mFrontSwingUp[0] = false;
    s.mFrontSwing[1] = 0.0f; // going up: steps
    s.mFrontSwingUp[1] = true;
    s.mBackSwing[0] = 0.05f; // past the top, going down: steps
    s.mBackSwingUp[0] = false;
    s.mBackSwing[1] = -0.02f; // at the bottom, going up: steps
    s.mBackSwingUp[1] = true;
    s.Update();
    EXPECT_FLOAT_EQ(s.mLeafSwing[0], 0.2f);
    EXPECT_FALSE(s.mLeafSwingUp[0]);
    EXPECT_FLOAT_EQ(s.mLeafSwing[1], -0.1f - 0.002f);
    EXPECT_FLOAT_EQ(s.mFrontSwing[0], -0.03f);
    EXPECT_TRUE(s.mFrontSwingUp[0]);
    EXPECT_FLOAT_EQ(s.mFrontSwing[1], 0.0003f);
    // 0.05 becomes 0.0498: being past the top does not turn a swing that is already going down.
    EXPECT_FLOAT_EQ(s.mBackSwing[0], 0.05f - 0.0002f);
    EXPECT_FLOAT_EQ(s.mBackSwing[1], -0.02f + 0.0002f);
    s.Update();
    EXPECT_FLOAT_EQ(s.mLeafSwing[0], 0.2f - 0.002f) << "the step after the turn";
    EXPECT_FLOAT_EQ(s.mFrontSwing[0], -0.03f + 0.0003f);

    gOptionAcceleration = 0;
    const float before = s.mLeafSwing[0];
    s.Update();
    EXPECT_EQ(s.mLeafSwing[0], before) << "no swing without acceleration";
}
