/*
 * Checks where the software cursor is drawn, when it is hidden and how its animation advances. The
 * tests set the shared cursor globals and draw into a recording image, then look at the recorded
 * calls instead of pixels. Animation is driven through the menu screen's Update, while drawing
 * shows the cel that gCursorFrame names.
 */
#include "ScreenTestSupport.h"
#include "support/FakeGameContext.h"
#include "support/RecordingImage.h"
#include "support/ScriptedRandom.h"

#include "framework/graphics/Graphics.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/SoftwareCursor.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::LedgerImage;

namespace {

// The game's two cursor functions, which the application calls for the
// framework.
class SoftwareCursor : public KolviTest::ScreenStateTest {
protected:
    void SetUp() override
    {
        // The base reset clears the loading flag, so it has to run before MarkLoadingComplete.
        ScreenStateTest::SetUp();
        mStrip.mRows = 3;
        gCursorImages[2] = &mArrow;
        gCursorImages[9] = &mStrip;
        MarkLoadingComplete();
    }
    std::vector<DrawCall> Draw()
    {
        RecordingImage dest(800, 600);
        Graphics g(&dest);
        DrawSoftwareCursor(&g);
        return dest.mCalls;
    }

    LedgerImage mArrow { 32, 32 };
    LedgerImage mStrip { 32, 96 };
};

} // namespace

TEST_F(SoftwareCursor, PlainKindsDrawTheirImageAtTheHotSpot)
{
    SetSoftwareCursorPos(107, 208);
    EXPECT_EQ(gMouseX, 107);
    EXPECT_EQ(gMouseY, 208);
    gCursorKind = 2;
    const std::vector<DrawCall> calls = Draw();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mSource, &mArrow);
    // The hot spot lies 7 right of and 8 below the image corner: 107 - 7 = 100 and 208 - 8 = 200.
    EXPECT_EQ(calls[0].mX, 100);
    EXPECT_EQ(calls[0].mY, 200);
    EXPECT_EQ(calls[0].mSourceRect, Rect(0, 0, 32, 32));
}

TEST_F(SoftwareCursor, NothingIsDrawnWhenTheCursorIsNotTheGames)
{
    SetSoftwareCursorPos(50, 50);
    gCursorKind = 2;
    // One condition is changed at a time and put back before the next, so an empty result has a
    // single cause.
    gOptionCustomCursor = 0;
    EXPECT_TRUE(Draw().empty()) << "option off";
    gOptionCustomCursor = 1;
    gCursorOutside = 1;
    EXPECT_TRUE(Draw().empty()) << "mouse outside";
    gCursorOutside = 0;
    gCursorKind = 5;
    EXPECT_TRUE(Draw().empty()) << "no image";
    gCursorKind = 14;
    EXPECT_TRUE(Draw().empty()) << "a kind outside the table";
    gCursorKind = 2;
    gLoadingComplete.store(false);
    EXPECT_TRUE(Draw().empty()) << "images not loaded yet";
}

TEST_F(SoftwareCursor, AnimatedKindsStepACelEveryTwentyTicksAndWrap)
{
    SetSoftwareCursorPos(57, 58);
    gCursorKind = 9;
    KolviTest::ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
    KolviTest::FakeGameContext app;
    CBaseMenu screen;
    screen.mApp = &app;
    std::vector<int> frames;
    // Sampling at ticks 10, 20, 30 and so on shows the steps at 20, 40, 60 and 80; the third step
    // wraps from cel 2 to 0.
    for (int tick = 1; tick <= 80; ++tick) {
        screen.Update();
        if (tick % 10 == 0)
            frames.push_back(gCursorFrame);
    }
    EXPECT_EQ(frames, (std::vector<int> { 0, 1, 1, 2, 2, 0, 0, 1 }));

    const std::vector<DrawCall> calls = Draw();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mSource, &mStrip);
    EXPECT_EQ(calls[0].mX, 50);
    EXPECT_EQ(calls[0].mY, 50);
    EXPECT_EQ(calls[0].mSourceRect, Rect(0, 32, 32, 32)) << "cel gCursorFrame";

    gCursorKind = 2;
    // Forty ticks would hold two animation steps, taking frame 1 to 0, so an unchanged 1 cannot
    // come from wrapping.
    for (int tick = 0; tick < 40; ++tick)
        screen.Update();
    EXPECT_EQ(gCursorFrame, 1) << "plain kinds leave the frame alone";
    gCursorKind = 9;
    gOptionCustomCursor = 0;
    for (int tick = 0; tick < 40; ++tick)
        screen.Update();
    EXPECT_EQ(gCursorFrame, 1) << "nothing steps with the option off";
}
