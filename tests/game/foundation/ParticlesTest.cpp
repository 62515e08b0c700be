/*
 * Checks the particle effects from the random spreads up to the drawn image. A preset adds one or
 * two emitters to the global gParticleEffect, sets their fields and starts them, which creates the
 * particles; each update then moves, fades and animates these, and drawing blits the living ones.
 * Random draws are either seeded or scripted one by one, so a test can also count how many a call
 * uses. Presets take their images from gGameImages, and only after loading has been marked
 * complete.
 */
#include "ScreenTestSupport.h"
#include "support/FakeGameContext.h"
#include "support/RecordingImage.h"
#include "support/ScriptedRandom.h"

#include "framework/graphics/Graphics.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/Particles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Kolvi;
using KolviTest::LedgerImage;
using KolviTest::ScriptedRandom;

namespace {

class Particles : public KolviTest::ScreenStateTest { };

} // namespace

TEST_F(Particles, SpreadsDrawOnlyWhenThereIsASpread)
{
    // A spread of 0, or one below the 0.01 step of the float version, must leave the random
    // sequence untouched. An extra draw would shift the result of each later one.
    ScriptedRandom script;
    EXPECT_EQ(RandSpread(5, 0), 5);
    EXPECT_FLOAT_EQ(RandSpreadF(0.8f, 0.005f, false), 0.8f);
    EXPECT_EQ(script.Drawn(), 0);

    // The first draw picks the side and the second the amount, taken modulo the spread. The full
    // spread is therefore never reached: with 4 the result moves by at most 3.
    script.Add({ 3, 6 }); // odd: up by 6 % 4
    EXPECT_EQ(RandSpread(10, 4), 12);
    script.Add({ 2, 7 }); // even: down by 7 % 4
    EXPECT_EQ(RandSpread(10, 4), 7);

    // A spread of 0.02 is two steps of 0.01.
    script.Add({ 1, 5 });
    EXPECT_FLOAT_EQ(RandSpreadF(0.8f, 0.02f, false), 0.8f + 0.01f);
    // With the last argument true, one more draw comes first and decides the sign of the whole
    // result: odd keeps it positive, even negates it. The sign is applied after the spread.
    script.Add({ 3, 4, 39 }); // sign +, down by 39 % 40
    EXPECT_FLOAT_EQ(RandSpreadF(0.4f, 0.4f, true), 0.4f - 0.39f);
    // The spread is below one step, so the sign is the only draw made.
    script.Add({ 2 }); // sign only
    EXPECT_FLOAT_EQ(RandSpreadF(0.8f, 0.005f, true), -0.8f);
    script.Add({ 8, 1, 3 }); // sign -, up by 3 % 2
    EXPECT_FLOAT_EQ(RandSpreadF(0.1f, 0.02f, true), -(0.1f + 0.01f));
    // Both draws are still used up although the amount, 0 % 1, can only be 0.
    script.Add({ 0, 0 });
    EXPECT_FLOAT_EQ(RandSpreadF(0.0f, 0.01f, false), 0.0f) << "0.01 is one step: always 0";
    // Nothing left over means that the calls together made exactly the scripted number of draws.
    EXPECT_EQ(script.Left(), 0);
}

namespace {

// One row of the preset table: the call that makes the emitter, and the field values expected in
// it afterwards.
struct PresetCase {
    const char* mName;
    std::function<void()> mMake;
    // Needed because CoinPuffAt makes two emitters in one call, and each has a row of its own.
    int mEmitter; // which of the emitters made
    // Both the width and the height of the square in which particles appear.
    int mBox;
    float mSpeedX, mSpeedXSpread, mSpeedY, mSpeedYSpread;
    float mDrag, mDragSpread, mGravity, mGravitySpread;
    Color mColor;
    int mFade, mCount, mCountSpread, mLife, mFadeDelay, mStartTicks, mFramePeriod;
    // A pointer to the member rather than to an image, because the table is built before SetUp has
    // put the images into gGameImages.
    Image* GameImages::*mImage;
    int mSpawnX, mSpawnY;
};

class Preset : public KolviTest::ScreenStateTest, public ::testing::WithParamInterface<PresetCase> {
protected:
    void SetUp() override
    {
        ScreenStateTest::SetUp();
        gGameImages.mPatelSmall = &mSmall;
        gGameImages.mPatelBig = &mBig;
        gGameImages.mGoldDust = &mDust;
        gGameImages.mSparkSleif = &mSpark;
        // Each image has a different number of rows, so a preset that took the wrong image would
        // also show a wrong cel count.
        mSmall.mRows = 4;
        mBig.mRows = 5;
        mDust.mRows = 6;
        mSpark.mRows = 7;
        // Without this the presets would leave their image null, and the checks on image and cels
        // would fail.
        MarkLoadingComplete();
    }
    LedgerImage mSmall { 16, 64 };
    LedgerImage mBig { 20, 100 };
    LedgerImage mDust { 8, 48 };
    LedgerImage mSpark { 8, 56 };
};

} // namespace

TEST_P(Preset, SetsTheFieldsOfItsTableRowAndStarts)
{
    const PresetCase& c = GetParam();
    // A fixed seed makes the spreads and random cels the same on each run.
    SeedRandom(77);
    c.mMake();
    // Stops the test here if the preset made too few emitters, before the index below could go out
    // of range.
    ASSERT_GT(gParticleEffect.mEmitters.size(), static_cast<size_t>(c.mEmitter));
    const ParticleEmitter& e = gParticleEffect.mEmitters[c.mEmitter];
    EXPECT_EQ(e.mSpawnX, c.mSpawnX);
    EXPECT_EQ(e.mSpawnY, c.mSpawnY);
    EXPECT_EQ(e.mSpawnWidth, c.mBox);
    EXPECT_EQ(e.mSpawnHeight, c.mBox);
    // Compared exactly, since the preset only stores these numbers and the spreads are applied to
    // the particles, not to the emitter's fields.
    EXPECT_EQ(e.mSpeedX, c.mSpeedX);
    EXPECT_EQ(e.mSpeedXSpread, c.mSpeedXSpread);
    EXPECT_EQ(e.mSpeedY, c.mSpeedY);
    EXPECT_EQ(e.mSpeedYSpread, c.mSpeedYSpread);
    EXPECT_EQ(e.mDrag, c.mDrag);
    EXPECT_EQ(e.mDragSpread, c.mDragSpread);
    EXPECT_EQ(e.mGravity, c.mGravity);
    EXPECT_EQ(e.mGravitySpread, c.mGravitySpread);
    EXPECT_EQ(e.mColor, c.mColor);
    EXPECT_EQ(e.mFade, c.mFade);
    EXPECT_EQ(e.mCount, c.mCount);
    EXPECT_EQ(e.mCountSpread, c.mCountSpread);
    EXPECT_EQ(e.mLife, c.mLife);
    EXPECT_EQ(e.mFadeDelay, c.mFadeDelay);
    // This spread, the alpha and the random-cel flag are the same for the four rows, so they are
    // not table columns.
    EXPECT_EQ(e.mFadeDelaySpread, 0);
    EXPECT_EQ(e.mAlpha, 255);
    EXPECT_EQ(e.mAlphaSpread, 0);
    EXPECT_EQ(e.mStartTicks, c.mStartTicks);
    EXPECT_EQ(e.mFramePeriod, c.mFramePeriod);
    EXPECT_EQ(e.mRandomFrame, 1);
    EXPECT_EQ(e.mImage, gGameImages.*c.mImage);
    EXPECT_EQ(e.mCelCount, (gGameImages.*c.mImage)->mRows);
    EXPECT_EQ(e.mState, 1);
    for (const Particle& p : e.mParticles) {
        EXPECT_EQ(p.mAlive, 1);
        EXPECT_EQ(p.mAlpha, 255);
        EXPECT_EQ(p.mFadeDelay, c.mFadeDelay);
        // The random first cel has to lie within the strip, from 0 to one less than the cel count.
        EXPECT_GE(p.mFrame, 0);
        EXPECT_LT(p.mFrame, e.mCelCount);
        EXPECT_GE(p.mX, c.mSpawnX);
        EXPECT_LE(p.mX, c.mSpawnX + c.mBox);
    }
}

// Positions lose their fraction rather than being rounded: 100.9 becomes 100 and 7.5 becomes 7.
// The third argument of the two burst calls selects the colour, here 3 and 6.
INSTANTIATE_TEST_SUITE_P(Table, Preset,
    ::testing::Values(
        PresetCase { "Burst", [] { BurstAtPiece(100.9f, 50.2f, 3); }, 0, 32, 0.8f, 0.8f, 0.1f, 0.1f, 0.02f, 0.0f,
            0.01f, 0.0f, Color(60, 194, 42), 1, 2, 2, 100, 14, 10, 12, &GameImages::mPatelSmall, 100, 50 },
        PresetCase { "BigBurst", [] { BigBurstAtPiece(7.5f, 8.5f, 6); }, 0, 32, 0.4f, 0.4f, 0.15f, 0.1f, 0.03f,
            0.0f, 0.015f, 0.0f, Color(255, 37, 176), 1, 2, 1, 140, 14, 10, 12, &GameImages::mPatelBig, 7, 8 },
        PresetCase { "GoldDust", [] { CoinPuffAt(300, 200); }, 0, 10, 0.4f, 0.4f, 0.4f, 0.4f, 0.02f, 0.02f, 0.03f,
            0.02f, Color::White, 1, 20, 0, 100, 70, 6, 5, &GameImages::mGoldDust, 300, 200 },
        PresetCase { "Sparks", [] { CoinPuffAt(300, 200); }, 1, 10, 0.4f, 0.3f, 0.4f, 0.3f, 0.01f, 0.02f, 0.03f,
            0.02f, Color::White, 0, 3, 1, 150, 150, 6, 5, &GameImages::mSparkSleif, 300, 200 }),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return info.param.mName; });

TEST_F(Particles, PresetsMakeTheirParticleCounts)
{
    MarkLoadingComplete();
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        // The effect is global and keeps its emitters, so without this the indexes below would
        // still point at those of the first seed.
        gParticleEffect.mEmitters.clear();
        BurstAtPiece(0, 0, 0);
        BigBurstAtPiece(0, 0, 0);
        CoinPuffAt(0, 0);
        ASSERT_EQ(gParticleEffect.mEmitters.size(), 4u);
        const size_t burst = gParticleEffect.mEmitters[0].mParticles.size();
        // A count of 2 with a spread of 2 moves by 0 or 1 to either side, which gives 1 to 3.
        EXPECT_GE(burst, 1u);
        EXPECT_LE(burst, 3u);
        // A spread of 1 never changes a whole number, as anything modulo 1 is 0. That holds for
        // these 2 particles and for the 3 sparks below.
        EXPECT_EQ(gParticleEffect.mEmitters[1].mParticles.size(), 2u);
        EXPECT_EQ(gParticleEffect.mEmitters[2].mParticles.size(), 20u);
        EXPECT_EQ(gParticleEffect.mEmitters[3].mParticles.size(), 3u);
    }
    // The two ends of the burst, scripted: the count's side and amount, then
    // ten draws per particle (no image here, so no random cel).
    for (auto [side, amount, count] : { std::tuple { 0, 1, 1 }, std::tuple { 1, 1, 3 } }) {
        gParticleEffect.mEmitters.clear();
        ScriptedRandom script { side, amount };
        // One particle uses 10 further draws and three use 30; the check on what is left fails if
        // a particle starts to draw fewer.
        script.Add(0, 10 * count);
        BurstAtPiece(0, 0, 0);
        EXPECT_EQ(gParticleEffect.mEmitters[0].mParticles.size(), static_cast<size_t>(count));
        EXPECT_EQ(script.Left(), 0);
    }
}

TEST_F(Particles, AMissingImageCyclesNoCelsAndDrawsNothing)
{
    gGameImages.mPatelSmall = nullptr;
    // Loading is complete, so the null image below is due to the missing picture and not to the
    // presets' wait for loading.
    MarkLoadingComplete();
    BurstAtPiece(10, 10, 42);
    const ParticleEmitter& e = gParticleEffect.mEmitters[0];
    EXPECT_EQ(e.mImage, nullptr);
    EXPECT_EQ(e.mCelCount, 0);
    EXPECT_EQ(e.mColor, Color::White) << "a colour outside the table is white";
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    gParticleEffect.Draw(&g);
    EXPECT_TRUE(dest.mCalls.empty());
}

TEST_F(Particles, BeforeLoadingIsCompleteThePresetsTakeNoImage)
{
    // The image is there, but loading was not marked complete, and that alone keeps the preset
    // from taking it.
    LedgerImage dust(8, 8);
    gGameImages.mGoldDust = &dust;
    CoinPuffAt(0, 0);
    EXPECT_EQ(gParticleEffect.mEmitters[0].mImage, nullptr);
}

TEST_F(Particles, FinishedEmittersLeaveOnePerTick)
{
    gParticleEffect.AddEmitter(); // never started: life 0
    gParticleEffect.Update(1);
    EXPECT_TRUE(gParticleEffect.mEmitters.empty());

    // Lives of 1, 1 and 5 become 0, 0 and 4 in the first update, and no emitter leaves yet. The
    // second update meets the first finished emitter, removes it and ends; the third does the same
    // with the next one. The last emitter therefore stays at 4 through both.
    for (int i = 0; i < 3; ++i) {
        ParticleEmitter* e = gParticleEffect.AddEmitter();
        e->mState = 1;
        e->mLife = i < 2 ? 1 : 5;
    }
    gParticleEffect.Update(1);
    EXPECT_EQ(gParticleEffect.mEmitters.size(), 3u);
    gParticleEffect.Update(2);
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 2u);
    EXPECT_EQ(gParticleEffect.mEmitters[1].mLife, 4) << "updated before the removal";
    EXPECT_EQ(gParticleEffect.mEmitters[0].mState, 1) << "the second one waits a tick";
    gParticleEffect.Update(3);
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 1u);
    EXPECT_EQ(gParticleEffect.mEmitters[0].mLife, 4) << "the update stopped at the removal";
}

namespace {

// Builds an emitter that is already running, without Start, so no random draws or spreads blur the
// numbers. Its particle begins at position 0 with a drag of 0.1 and a gravity of 0.2 per update.
ParticleEmitter OneParticle(int state, float vx, float vy)
{
    ParticleEmitter e;
    e.mState = state;
    e.mLife = 100;
    Particle p;
    p.mVX = vx;
    p.mVY = vy;
    p.mDrag = 0.1f;
    p.mGravity = 0.2f;
    p.mAlive = 1;
    p.mAlpha = 200;
    e.mParticles.push_back(p);
    return e;
}

} // namespace

TEST_F(Particles, TheStartPhaseMovesInStraightLines)
{
    ParticleEmitter e = OneParticle(1, 1.0f, 0.5f);
    e.mStartTicks = 10;
    // Nine updates stay within the ten start ticks, so x is 9 * 1.0, y is 9 * 0.5 and the speed is
    // unchanged.
    for (int i = 0; i < 9; ++i)
        e.Update(i);
    const Particle& p = e.mParticles[0];
    EXPECT_FLOAT_EQ(p.mX, 9.0f);
    EXPECT_FLOAT_EQ(p.mY, 4.5f);
    EXPECT_FLOAT_EQ(p.mVX, 1.0f);
    EXPECT_FLOAT_EQ(p.mVY, 0.5f);
    // The particle moves with its old speed before drag and gravity act: x reaches 10.0, not 9.9,
    // and then the speeds become 1.0 - 0.1 and 0.5 + 0.2.
    e.Update(9);
    EXPECT_FLOAT_EQ(p.mX, 10.0f);
    EXPECT_FLOAT_EQ(p.mVX, 0.9f) << "drag from the 10th update";
    EXPECT_FLOAT_EQ(p.mVY, 0.7f);
    EXPECT_EQ(e.mLife, 90);
}

TEST_F(Particles, DragActsAgainstTheMotionAndStatesOutsideOneToThreeStandStill)
{
    struct Case {
        int mState;
        float mVX;
        float mVXAfter;
        float mXAfter;
    };
    // Drag pulls the speed towards zero from either side, so -1.0 becomes -0.9. A speed smaller
    // than the drag, such as 0.01 against 0.1, is left as it is, because subtracting would turn
    // the particle round. In states 0 and 5 neither speed nor position changes.
    for (const Case& c : { Case { 2, -1.0f, -0.9f, -1.0f }, Case { 3, 0.01f, 0.01f, 0.01f },
             Case { 2, -0.01f, -0.01f, -0.01f }, Case { 0, 1.0f, 1.0f, 0.0f }, Case { 5, 1.0f, 1.0f, 0.0f } }) {
        ParticleEmitter e = OneParticle(c.mState, c.mVX, 0.0f);
        e.Update(1);
        EXPECT_FLOAT_EQ(e.mParticles[0].mVX, c.mVXAfter) << "state " << c.mState << " vx " << c.mVX;
        EXPECT_FLOAT_EQ(e.mParticles[0].mX, c.mXAfter) << "state " << c.mState << " vx " << c.mVX;
    }
}

TEST_F(Particles, CelsStepOnMultiplesOfThePeriodAndWrap)
{
    ParticleEmitter e = OneParticle(1, 0, 0);
    e.mCelCount = 3;
    e.mFramePeriod = 4;
    std::vector<int> frames;
    for (int tick = 1; tick <= 12; ++tick) {
        e.Update(tick);
        frames.push_back(e.mParticles[0].mFrame);
    }
    // The cel steps at ticks 4, 8 and 12, and the third step wraps from cel 2 back to 0.
    EXPECT_EQ(frames, (std::vector<int> { 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0 }));

    ParticleEmitter still = OneParticle(1, 0, 0);
    still.mCelCount = 3;
    // Zero needs its own case because a remainder by 0 is undefined; the ticks start at 0 to
    // include that value as well.
    still.mFramePeriod = 0;
    for (int tick = 0; tick < 5; ++tick)
        still.Update(tick);
    EXPECT_EQ(still.mParticles[0].mFrame, 0) << "a period of 0 never steps";
}

TEST_F(Particles, AFadingParticleKeepsItsAlphaForItsDelayThenLosesTwoPerTick)
{
    ParticleEmitter e = OneParticle(1, 0, 0);
    e.mFade = 1;
    // Long enough to outlast the 215 updates of this test.
    e.mLife = 1000;
    Particle& p = e.mParticles[0];
    p.mFadeDelay = 14;
    p.mAlpha = 255;
    for (int i = 0; i < 14; ++i)
        e.Update(i);
    EXPECT_EQ(p.mAlpha, 255);
    e.Update(14);
    EXPECT_EQ(p.mAlpha, 253);
    // From 253, 126 steps of two lead down to 1. The fade stops there, since another step would
    // make the alpha negative.
    for (int i = 0; i < 200; ++i)
        e.Update(i);
    EXPECT_EQ(p.mAlpha, 1);
}

TEST_F(Particles, AFadingParticleIsDrawnInTheEmittersColourWithItsOwnAlpha)
{
    LedgerImage strip(10, 30);
    strip.mRows = 3;
    ParticleEmitter e = OneParticle(1, 0, 0);
    e.mImage = &strip;
    e.mCelCount = 3;
    e.mFade = 1;
    // Red is above the range and gets clamped to 255. The alpha of 77 must not show up in the
    // drawing, because the particle's own 200 takes its place.
    e.mColor = Color(300, 20, 30, 77);
    e.mParticles[0].mX = 10.9f;
    e.mParticles[0].mY = 20.2f;
    e.mParticles[0].mFrame = 2;
    Particle hidden = e.mParticles[0];
    // A copy that differs only in not being alive; the single recorded call shows that it was
    // skipped.
    hidden.mAlive = 0;
    e.mParticles.push_back(hidden);

    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    e.Draw(&g);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    const DrawCall& call = dest.mCalls[0];
    EXPECT_EQ(call.mSlot, "Blit");
    EXPECT_EQ(call.mX, 10);
    EXPECT_EQ(call.mY, 20);
    // Three rows in a height of 30 make cels 10 high, so cel 2 starts at y 20.
    EXPECT_EQ(call.mSourceRect, Rect(0, 20, 10, 10));
    EXPECT_EQ(call.mColor, Color(255, 20, 30, 200));
    EXPECT_EQ(call.mDrawMode, DRAWMODE_ADDITIVE) << "the draw mode is left alone";
    // Colouring is switched off again after drawing, so it does not tint what is drawn next.
    EXPECT_FALSE(g.GetColorizeImages());

    // Without fading, neither the emitter's colour nor the particle's alpha of 200 is used, and
    // the image is drawn in plain white.
    e.mFade = 0;
    e.mCelCount = 0;
    dest.mCalls.clear();
    e.Draw(&g);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(0, 0, 10, 30)) << "without cels the whole image";
    EXPECT_EQ(dest.mCalls[0].mColor, Color::White);
}

TEST_F(Particles, AnEmitterStartsOnce)
{
    ParticleEmitter e;
    e.mCount = 4;
    e.Start(2);
    EXPECT_EQ(e.mParticles.size(), 4u);
    EXPECT_EQ(e.mState, 2);
    // The second Start must ignore both the new count and the new state, or a running effect would
    // gain particles or change its phase.
    e.mCount = 9;
    e.Start(1);
    EXPECT_EQ(e.mParticles.size(), 4u);
    EXPECT_EQ(e.mState, 2);
}
