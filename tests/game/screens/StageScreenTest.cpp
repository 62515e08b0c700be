/*
 * Tests the stage complete screen in two halves. The first checks the letter layout and bobbing
 * functions alone, with a font of known widths. The second builds CMenuStage over a loaded
 * application and checks its texts per kind, falling petals, firework bursts and the way its
 * button leads on. ScriptedRand supplies the random numbers and counts the draws, so it must exist
 * before the code that draws; many expectations depend on the exact order of those draws.
 */
#include "framework/graphics/Font.h"
#include "framework/util/Random.h"
#include "game/screens/StageLines.h"
#include "support/game/ResultScreensSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The bobbing lines of the stage complete screen.

namespace {

using namespace Kolvi;
using KolviTest::ScriptedRand;

// 'W' is 30 wide, 'i' 5, everything else 12; 40 high.
class WidthFont : public Font {
public:
    // The laid-out line takes its height from this value.
    WidthFont() { mHeight = 40; }
    int StringWidth(const std::string& text) override
    {
        int w = 0;
        for (char c : text)
            w += c == 'W' ? 30 : c == 'i' ? 5 : 12;
        return w;
    }
    Font* Duplicate() override { return new WidthFont(*this); }
};

TEST(StageLines, LineIsCentredOnTheScreenWithFourPixelGaps)
{
    // Laying out a line also draws random targets, so a script is in place although the targets
    // are not checked here.
    ScriptedRand rand;
    WidthFont font;
    BobbingLine line;
    LayoutLine(line, "Wia", 250, &font);
    // widths 30 + 5 + 12 and three gaps of 4: 59; (800 - 59) >> 1 = 370
    EXPECT_EQ(line.mX, 370);
    EXPECT_EQ(line.mY, 250);
    EXPECT_EQ(line.mHeight, 40);
    EXPECT_EQ(line.mFont, &font);
    ASSERT_EQ(line.mLetters.size(), 3u);
    const char chars[] = { 'W', 'i', 'a' };
    // Each letter starts after the previous one's width and gap: 370 + 30 + 4 = 404, then 404 + 5
    // + 4 = 413. The gap after the last letter counts towards the centred width as well.
    const int xs[] = { 370, 404, 413 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line.mLetters[i].mChar, chars[i]);
        EXPECT_EQ(line.mLetters[i].mX, xs[i]);
        EXPECT_EQ(line.mLetters[i].mOffset, 0);
        EXPECT_EQ(line.mLetters[i].mState, 0);
    }
}

TEST(StageLines, TooWideLineStartsLeftOfTheScreen)
{
    ScriptedRand rand;
    WidthFont font;
    BobbingLine line;
    // The temporary string lives until the call returns, which is enough as the letters are stored
    // as single characters.
    LayoutLine(line, std::string(30, 'W').c_str(), 10, &font);
    // 30 x 34 = 1020: (800 - 1020) >> 1 = -110 (arithmetic shift)
    EXPECT_EQ(line.mX, -110);
    LayoutLine(line, std::string(31, 'W').c_str(), 10, &font);
    // 1054: -254 >> 1 = -127
    EXPECT_EQ(line.mX, -127);
}

TEST(StageLines, EmptyTextLeavesTheLineAlone)
{
    ScriptedRand rand;
    WidthFont font;
    BobbingLine line;
    // A marker value: if empty text were laid out, the 250 passed below would replace it.
    line.mY = 7;
    LayoutLine(line, nullptr, 250, &font);
    LayoutLine(line, "", 250, &font);
    EXPECT_TRUE(line.mLetters.empty());
    EXPECT_EQ(line.mY, 7);
    EXPECT_EQ(line.mFont, nullptr);
    EXPECT_EQ(rand.mDraws, 0u);
}

TEST(StageLines, EachLetterDrawsThreeUnusedNumbersThenItsTarget)
{
    // Letter 1: 3 unused, 4 % 3 != 0 -> 13 % 9 + 1 = 5.
    // Letter 2: 3 unused, 6 % 3 == 0 -> -(20 % 9) - 1 = -3.
    // Letter 3: 3 unused, 1 % 3 != 0 -> 8 % 9 + 1 = 9.
    ScriptedRand rand({ 100, 101, 102, 4, 13, 100, 101, 102, 6, 20, 100, 101, 102, 1, 8 });
    WidthFont font;
    BobbingLine line;
    LayoutLine(line, "abc", 0, &font);
    // Three letters with five draws each. The count is checked because skipping the unused draws
    // would shift all later random results.
    EXPECT_EQ(rand.mDraws, 15u);
    ASSERT_EQ(line.mLetters.size(), 3u);
    EXPECT_EQ(line.mLetters[0].mTarget, 5);
    EXPECT_EQ(line.mLetters[1].mTarget, -3);
    EXPECT_EQ(line.mLetters[2].mTarget, 9);
}

TEST(StageLines, TargetsCoverOneToNineEachWay)
{
    struct Case {
        int mFirst;
        int mSecond;
        int mTarget;
    };
    // The first number picks the direction: a multiple of 3 gives a negative target, others a
    // positive one. The second gives the distance, its remainder by 9 plus 1, so a target is never
    // 0. For the largest int the remainder is 1, hence -2.
    const Case cases[] = { { 1, 0, 1 }, { 2, 8, 9 }, { 5, 17, 9 }, { 0, 0, -1 }, { 3, 8, -9 }, { 9, 2147483647, -2 } };
    for (const Case& c : cases) {
        ScriptedRand rand({ c.mFirst, c.mSecond });
        BobbingLetter letter;
        // Starts in the returning state to show that a new target also sends the letter outward
        // again.
        letter.mState = 1;
        RandomizeTarget(letter);
        EXPECT_EQ(letter.mTarget, c.mTarget) << c.mFirst << " " << c.mSecond;
        EXPECT_EQ(letter.mState, 0);
        EXPECT_EQ(rand.mDraws, 2u);
    }
}

TEST(StageLines, LetterBobsOutToItsTargetAndBackEverySixthTick)
{
    // First target 2 (down); after the return the next target is -1 (up).
    ScriptedRand rand({ 1, 1, 0, 0 });
    BobbingLine line;
    // The letter is made by hand instead of through LayoutLine, so the script holds target draws
    // alone, two for each target.
    line.mLetters.resize(1);
    RandomizeTarget(line.mLetters[0]);
    ASSERT_EQ(line.mLetters[0].mTarget, 2);
    std::vector<int> offsets;
    std::vector<int> states;
    for (int tick = 1; tick <= 60; ++tick) {
        AnimateLine(line, tick);
        if (tick % 6 == 0) {
            offsets.push_back(line.mLetters[0].mOffset);
            states.push_back(line.mLetters[0].mState);
        } else {
            // Nothing moves between the sixth ticks.
            EXPECT_EQ(line.mLetters[0].mOffset, offsets.empty() ? 0 : offsets.back()) << tick;
        }
    }
    // 1, 2, turn, 1, 0, new target -1, -1, turn, 0, new target.
    EXPECT_EQ(offsets, (std::vector<int> { 1, 2, 2, 1, 0, 0, -1, -1, 0, 0 }));
    // State 0 is the way out and 1 the way back. Reaching the target, turning, and picking a new
    // target at rest are separate steps, so the offset stays the same for one step at each end.
    EXPECT_EQ(states, (std::vector<int> { 0, 0, 1, 1, 1, 0, 0, 1, 1, 0 }));
    // Three targets were picked: the first one, one at tick 36 and one at tick 60.
    EXPECT_EQ(rand.mDraws, 6u);
}

} // namespace

// The stage complete screen over the loaded application.

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/Particles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/MenuStage.h"

#include <cmath>
#include <memory>

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Fixture for the whole screen, with helpers that read the expected positions from the layout and
// turn a line's letters back into text.
class StageScreen : public LoadedAppTest {
protected:
    std::unique_ptr<CMenuStage> Make(int kind, int slide = SLIDE_NONE)
    {
        // The screen is not added to the widget manager; the test owns it and calls Update, Draw
        // and ButtonReleased itself.
        return std::make_unique<CMenuStage>(&App(), slide, "stage", kind);
    }
    static int LayoutY(CMenuStage& screen, const char* key)
    {
        LayoutRect r;
        screen.GetRect(r, key);
        return r.mY;
    }
    static std::string Letters(const BobbingLine& line)
    {
        std::string s;
        for (const BobbingLetter& letter : line.mLetters)
            s += letter.mChar;
        return s;
    }
};

TEST_F(StageScreen, LinesPerKind)
{
    // The pass selects the third line of kind 2, here the text "prol2".
    Profile().mPass[MODE_ADVENTURE] = 2;
    for (int kind : { 0, 1, 2, 3, 4 }) {
        auto s = Make(kind);
        const int congraY = LayoutY(*s, "congra");
        const int titleY = LayoutY(*s, "stage_complete");
        const int subY = LayoutY(*s, "you_are_now");
        struct Expect {
            std::string mText;
            int mY;
        };
        // Each vector holds one entry or none, and none means that the line must stay empty. Kinds
        // 0 and 4 leave all three empty.
        std::vector<Expect> want[3]; // A, B, C
        if (kind == 1) {
            want[0] = { { Text("congra"), congraY } };
            want[1] = { { Text("stage_complete"), titleY } };
        } else if (kind == 2) {
            // For a completed pass the stage text moves from line B to line A and up by 60, making
            // room for the two lines below it.
            want[0] = { { Text("stage_complete"), titleY - 60 } };
            want[1] = { { Text("you_are_now"), subY + 30 } };
            want[2] = { { Text("prol2"), subY + 100 } };
        } else if (kind == 3) {
            // The winner text has its own string but is placed at the position of "you_are_now".
            want[1] = { { Text("the_winner"), subY } };
        }
        const BobbingLine* lines[3] = { &s->mLineA, &s->mLineB, &s->mLineC };
        for (int i = 0; i < 3; ++i) {
            if (want[i].empty()) {
                EXPECT_TRUE(lines[i]->mLetters.empty()) << kind << " " << i;
                continue;
            }
            ASSERT_FALSE(want[i][0].mText.empty());
            EXPECT_EQ(Letters(*lines[i]), want[i][0].mText) << kind << " " << i;
            EXPECT_EQ(lines[i]->mY, want[i][0].mY) << kind << " " << i;
            EXPECT_EQ(lines[i]->mFont, FONT_STAGE);
            // Centred on 800 pixels, each letter its width and 4 pixels on.
            int width = 0;
            for (char c : want[i][0].mText)
                width += FONT_STAGE->CharWidth(c) + 4;
            EXPECT_EQ(lines[i]->mX, (800 - width) >> 1);
            int x = lines[i]->mX;
            for (const BobbingLetter& letter : lines[i]->mLetters) {
                EXPECT_EQ(letter.mX, x);
                x += FONT_STAGE->CharWidth(letter.mChar) + 4;
            }
        }
        // The winner title is a separate string with its own rectangle, not one of the bobbing
        // lines.
        if (kind == 3) {
            EXPECT_EQ(std::string(s->mTitle), Text("winner"));
            EXPECT_EQ(s->mTitleRect.mY, LayoutY(*s, "winner1"));
        }
    }
}

TEST_F(StageScreen, PetalsDrawTheirNumbersInOrder)
{
    // Construction: the screen base draws six, then 101 petals draw seven
    // each, in this order: colour, x, big, cel row, sway, speed, t.
    const int rows = CelRowCount(gGameImages.mPatelBig);
    // Without a script each draw returns its own index, counted from 0, so a petal's values reveal
    // which draws it used.
    ScriptedRand rand;
    auto s = Make(0);
    EXPECT_EQ(rand.mDraws, 6u + 7u * 101u);
    ASSERT_EQ(s->mPetals.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        // Draws 0 to 5 belong to the base and 6 to 12 to the overwritten petal, so petal 0 starts
        // at 13: colour 13 % 8 = 5, x 14, sway 17, speed 18 + 10 = 28 and t 0.19.
        const int n = 6 + 7 * (i + 1); // the first petal's draws are overwritten
        const Petal& p = s->mPetals[i];
        EXPECT_EQ(p.mColor, n % 8) << i;
        EXPECT_EQ(p.mBaseX, (n + 1) % 800) << i;
        EXPECT_EQ(p.mBig, (n + 2) % 3 == 2) << i;
        EXPECT_EQ(p.mCelRow, (n + 3) % rows) << i;
        EXPECT_EQ(p.mSway, (n + 4) % 40) << i;
        EXPECT_EQ(p.mSpeed, (n + 5) % 140 + 10) << i;
        EXPECT_EQ(p.mT, static_cast<float>((n + 6) % 300) / 100.0f) << i;
        // Petals start above the window, so they come into view by falling.
        EXPECT_EQ(p.mBaseY, -160);
    }
}

TEST_F(StageScreen, PetalsFallSwayAndRestartBelowTheWindow)
{
    auto s = Make(0);
    Petal& p = s->mPetals[0];
    p.mSway = 30;
    p.mSpeed = 150;
    p.mBaseX = 400;
    p.mBaseY = -160;
    p.mT = 5.0f;
    p.mCelRow = 0;
    // Shrinking a vector does not move the elements that remain, so the reference p stays valid.
    s->mPetals.resize(1);
    ScriptedRand rand({ 0 });
    s->Update(); // update 1
    EXPECT_EQ(p.mX, static_cast<int>(30 * std::sin(5.0) + 400));
    // The height is t times speed plus the base: 5.0 * 150 - 160 = 590. The position uses t before
    // this update adds 0.01 to it.
    EXPECT_EQ(p.mY, 590);
    EXPECT_FLOAT_EQ(p.mT, 5.01f);
    // y grows by 1.5 a tick: 600 at t 5.07, 602 at t 5.08, where it restarts
    // (a new speed is below 150).
    int resetAt = 0;
    for (int update = 2; update <= 20 && resetAt == 0; ++update) {
        s->Update();
        // The petal was given speed 150, while a drawn speed is at most 149, so a changed speed
        // marks the restart.
        if (p.mSpeed != 150) {
            resetAt = update;
        } else {
            EXPECT_LE(p.mY, 600) << update;
        }
    }
    // Update 1 uses t 5.0, so update 9 is the one that uses 5.08 and passes the lower edge.
    EXPECT_EQ(resetAt, 9);
    EXPECT_EQ(p.mBaseY, -160);
}

TEST_F(StageScreen, PetalCelsStepEveryTenthUpdateAndWrap)
{
    const int rows = CelRowCount(gGameImages.mPatelBig);
    ASSERT_GT(rows, 1);
    auto s = Make(0);
    s->mPetals.resize(1);
    // Starting two rows before the end makes the second step wrap to row 0.
    s->mPetals[0].mCelRow = rows - 2;
    s->mPetals[0].mT = 0;
    // At this speed the petal falls about 3 pixels in thirty updates, so it cannot restart and
    // have its cel row drawn anew.
    s->mPetals[0].mSpeed = 10;
    std::vector<int> seen;
    for (int update = 1; update <= 30; ++update) {
        s->Update();
        if (update % 10 == 0) {
            seen.push_back(s->mPetals[0].mCelRow);
        } else if (update % 10 == 9) {
            EXPECT_EQ(s->mPetals[0].mCelRow, seen.empty() ? rows - 2 : seen.back());
        }
    }
    EXPECT_EQ(seen, (std::vector<int> { rows - 1, 0, 1 }));
}

TEST_F(StageScreen, MissingPetalImagesCountOneRowAndDrawNothing)
{
    // The images are global and shared with the other tests, so they are kept here and put back at
    // the end.
    Image* big = gGameImages.mPatelBig;
    Image* small = gGameImages.mPatelSmall;
    Image* spark = gGameImages.mSparkSleif;
    gGameImages.mPatelBig = gGameImages.mPatelSmall = gGameImages.mSparkSleif = nullptr;
    {
        ScriptedRand rand;
        auto s = Make(0);
        // The number of draws does not depend on the images, so the random sequence stays the same
        // without them.
        EXPECT_EQ(rand.mDraws, 6u + 7u * 101u);
        MemoryImage target;
        target.Create(800, 600);
        Graphics g(&target);
        // Twelve updates go past the tenth, where the cel row steps; with a single row it wraps
        // straight back to 0.
        for (int i = 0; i < 12; ++i) {
            s->Update();
            s->Draw(&g);
        }
        for (const Petal& p : s->mPetals)
            EXPECT_EQ(p.mCelRow, 0);
        ASSERT_FALSE(gParticleEffect.mEmitters.empty());
        EXPECT_EQ(gParticleEffect.mEmitters[0].mCelCount, 1);
        EXPECT_EQ(gParticleEffect.mEmitters[0].mImage, nullptr);
    }
    gGameImages.mPatelBig = big;
    gGameImages.mPatelSmall = small;
    gGameImages.mSparkSleif = spark;
}

TEST_F(StageScreen, BurstsStartAtOnceThenEveryFiftyUpdates)
{
    auto s = Make(0);
    std::vector<int> at;
    for (int update = 1; update <= 160; ++update) {
        s->Update();
        // Finished emitters leave the effect; the newest is the last one.
        if (s->mBurstTimer.mRemaining == 49)
            at.push_back(update);
    }
    EXPECT_EQ(at, (std::vector<int> { 1, 51, 101, 151 }));
}

TEST_F(StageScreen, BurstIsTheFixedFireworkWithItsDrawsFirst)
{
    struct Case {
        int mColorDraw;
        int mColorIndex;
    };
    // Draws 0, 4 and 6 pick the colour of the same index, while 5 and 12 both end at index 2.
    for (const Case& c : { Case { 0, 0 }, Case { 4, 4 }, Case { 5, 2 }, Case { 6, 6 }, Case { 12, 2 } }) {
        auto s = Make(0);
        // The effect is global, so emitters left from earlier must go before the single new one
        // can be counted.
        gParticleEffect.mEmitters.clear();
        // Set up after the screen is built, so that construction does not use up the numbers meant
        // for x, y and colour. They give 1234 % 800 = 434 and 777 % 250 = 27.
        ScriptedRand rand({ 1234, 777, c.mColorDraw });
        s->SpawnBurst();
        ASSERT_EQ(gParticleEffect.mEmitters.size(), 1u);
        const ParticleEmitter& e = gParticleEffect.mEmitters[0];
        EXPECT_EQ(e.mSpawnX, 1234 % 800);
        EXPECT_EQ(e.mSpawnY, 777 % 250);
        EXPECT_EQ(e.mSpawnWidth, 10);
        EXPECT_EQ(e.mSpawnHeight, 10);
        EXPECT_EQ(e.mColor, gPieceColors[c.mColorIndex]) << c.mColorDraw;
        for (float v : { e.mSpeedX, e.mSpeedY, e.mSpeedXSpread, e.mSpeedYSpread })
            EXPECT_EQ(v, 0.4f);
        for (float v : { e.mDrag, e.mGravity, e.mDragSpread, e.mGravitySpread })
            EXPECT_EQ(v, 0.011f);
        EXPECT_EQ(e.mCount, 30);
        EXPECT_EQ(e.mCountSpread, 3);
        EXPECT_EQ(e.mFade, 1);
        EXPECT_EQ(e.mLife, 220);
        EXPECT_EQ(e.mFadeDelay, 100);
        EXPECT_EQ(e.mAlpha, 155);
        EXPECT_EQ(e.mAlphaSpread, 100);
        EXPECT_EQ(e.mStartTicks, 60);
        EXPECT_EQ(e.mFramePeriod, 5);
        EXPECT_EQ(e.mRandomFrame, 1);
        EXPECT_EQ(e.mImage, gGameImages.mSparkSleif);
        EXPECT_EQ(e.mCelCount, CelRowCount(gGameImages.mSparkSleif));
        // The emitter has already left its new state when SpawnBurst returns.
        EXPECT_NE(e.mState, EMITTER_NEW);
        EXPECT_EQ(s->mBurstTimer.mRemaining, 50);
    }
}

TEST_F(StageScreen, ButtonLeadsToTheMapOrAfterAWonGameIntoTheScores)
{
    for (int kind : { 1, 2 }) {
        TestRow map;
        InstallTestRow(App(), SCREEN_MAP, map);
        auto s = Make(kind);
        // Building the screen may have played sounds; clearing them makes the button's sound the
        // first.
        App().mEffects.clear();
        s->ButtonReleased(1);
        EXPECT_EQ(App().mEffects.front(), SOUND_BUTTON);
        EXPECT_EQ(map.mExtras, std::vector<int> { 1 }) << kind;
        App().HideScreen(SCREEN_MAP);
        // The row is a local variable, so the map is hidden and the row's entry cleared before it
        // goes out of scope.
        App().mScreenRows[SCREEN_MAP].mCreate = nullptr;
    }
    struct Case {
        int mScore;
        int mScreen;
        int mExtra;
    };
    // An empty table takes any score but 0 at place 1 (index 0).
    for (const Case& c : { Case { 5000, SCREEN_SCORES, 0 }, Case { 0, SCREEN_MAIN_MENU, -1 } }) {
        gHighScores.assign(3, {});
        TestRow scores;
        TestRow menu;
        InstallTestRow(App(), SCREEN_SCORES, scores);
        InstallTestRow(App(), SCREEN_MAIN_MENU, menu);
        gGameMode = MODE_ACTION;
        // Values that differ from a fresh game, so the reset after a won game is visible: score to
        // 0, lives from 7 to 3 and the started mark back to 0.
        Profile().mScore[MODE_ACTION] = c.mScore;
        Profile().mModeStarted[MODE_ACTION] = 1;
        Profile().mLives[MODE_ACTION] = 7;
        auto s = Make(3);
        s->ButtonReleased(1);
        const TestRow& shown = c.mScreen == SCREEN_SCORES ? scores : menu;
        // The extra passed on is the place reached in the table: 5000 opens the scores with index
        // 0, and a score of 0 opens the main menu with -1.
        EXPECT_EQ(shown.mExtras, std::vector<int> { c.mExtra }) << c.mScore;
        EXPECT_EQ(scores.mCreated + menu.mCreated, 1);
        EXPECT_EQ(gHighScores[MODE_ACTION].size(), c.mScore != 0 ? 1u : 0u);
        EXPECT_EQ(Profile().mScore[MODE_ACTION], 0);
        EXPECT_EQ(Profile().mLives[MODE_ACTION], 3);
        EXPECT_EQ(Profile().mModeStarted[MODE_ACTION], 0);
        App().HideScreen(c.mScreen);
        App().mScreenRows[SCREEN_SCORES].mCreate = nullptr;
        App().mScreenRows[SCREEN_MAIN_MENU].mCreate = nullptr;
    }
    gHighScores.assign(3, {});
}

TEST_F(StageScreen, ButtonWaitsForTheSlideAndTheScreenLeavesTheFocus)
{
    TestRow map;
    InstallTestRow(App(), SCREEN_MAP, map);
    auto sliding = Make(1, SLIDE_LEFT);
    App().mEffects.clear();
    sliding->ButtonReleased(1);
    EXPECT_TRUE(App().mEffects.empty());
    auto s = Make(1);
    // Another button id still clicks but leads nowhere; id 1 is the one that leaves.
    s->ButtonReleased(0);
    EXPECT_EQ(App().mEffects, std::vector<int> { SOUND_BUTTON });
    EXPECT_EQ(map.mCreated, 0);

    WidgetManager& manager = *App().mWidgetManager;
    Widget* focus = manager.mFocusWidget;
    manager.AddWidget(s.get());
    // Adding the screen must not take the keyboard focus from the widget that has it.
    EXPECT_EQ(manager.mFocusWidget, focus);
    ASSERT_NE(s->mOkButton, nullptr);
    EXPECT_EQ(s->mOkButton->mId, 1);
    EXPECT_EQ(s->mOkButton->mLabel, Text("ok"));
    // The Enter key takes the same way as the OK button and opens the map with extra 1.
    s->KeyChar(13);
    EXPECT_EQ(map.mExtras, std::vector<int> { 1 });
    // The manager holds a plain pointer while the test owns the screen, so it is removed before s
    // is destroyed. The OK button goes with it.
    manager.RemoveWidget(s.get());
    EXPECT_FALSE(manager.HasWidget(s->mOkButton));
    App().HideScreen(SCREEN_MAP);
    App().mScreenRows[SCREEN_MAP].mCreate = nullptr;
}

} // namespace
