/*
 * Checks how a layout loads a table of entries, gives them images, shows, animates and draws them.
 * A test registers image files with mApp, puts a table, loads it, and then compares per-entry
 * state such as mFrames and mVisible with what the fixture recorded in mApp.mLoads,
 * mApp.mDeletions and Boxes(). Files and table must be in place before LoadLayout, and an entry
 * has to be made visible before it advances or draws. The strip animations run from one parameter
 * list that gives the expected frames of each case.
 */
#include "LayoutTestSupport.h"
#include "support/RecordingImage.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Kolvi;
using KolviTest::LayoutPtr;
using KolviFixtures::LayoutRecipe;
using KolviTest::LedgerImage;

namespace {

class Layout : public KolviTest::LayoutFolderTest { };

// The recipe takes x, width, y, height in that order, so Still("k", "", 1, 2) is a 40 by 30
// rectangle at (1, 2). Mode 1 with frame count and period 0 asks for no animation.
LayoutRecipe Still(const std::string& key, const std::string& path, int x = 0, int y = 0)
{
    return { key, 1, x, 40, y, 30, path, 0, 0 };
}

// The rectangle is fixed at (10, 20), 40 by 30, because these tests vary only mode, frames and
// period. Passing mode 1 gives a still entry that nevertheless carries a frame count.
LayoutRecipe Animated(const std::string& key, int mode, const std::string& path, int frames, int period)
{
    return { key, mode, 10, 40, 20, 30, path, frames, period };
}

// The cast yields null for another image class and callers dereference the result directly, so
// pass only images known to be ledger images.
LedgerImage* Ledger(Image* image)
{
    return dynamic_cast<LedgerImage*>(image);
}

} // namespace

TEST_F(Layout, EntriesWithOneImagePathShareOneImageDeletedOnce)
{
    mApp.AddFile("img/a", 40, 30);
    mApp.AddFile("img/c", 10, 10);
    PutTable("main", { Still("a", "img/a"), Still("b", "img/a"), Still("c", "img/c"), Still("none", "") });
    LayoutPtr layout = NewLayout();
    EXPECT_TRUE(layout->LoadLayout("main"));
    EXPECT_TRUE(layout->TableLoaded());
    EXPECT_EQ(layout->mCount, 4);
    // Loads go by path, not by entry: "b" finds the image of "a", and the empty path of "none"
    // asks for nothing.
    EXPECT_EQ(mApp.mLoads, (std::vector<std::string> { "img/a", "img/c" }));
    ASSERT_NE(layout->GetImage("a"), nullptr);
    EXPECT_EQ(layout->GetImage("a"), layout->GetImage("b"));
    EXPECT_EQ(layout->GetImage("none"), nullptr);
    // The second argument is an entry the search passes over: from 1 the answer is 0, and from 0
    // it is 1. The flag narrows the match, since with true entry 1 no longer answers for entry 0
    // although both have the same path.
    EXPECT_EQ(layout->FindImageName("img/a", 1, true), 0);
    EXPECT_EQ(layout->FindImageName("img/a", 0, false), 1);
    EXPECT_EQ(layout->FindImageName("img/a", 0, true), -1);

    // Entries 0 and 1 hold the same pointer, so a release that simply deleted per entry would
    // delete it twice. Two distinct images must give two deletions.
    layout->ReleaseImages();
    EXPECT_EQ(mApp.mDeletions, 2) << "the shared image is deleted once";
    EXPECT_EQ(layout->GetImage("a"), nullptr);
    EXPECT_EQ(layout->FindKey("a"), -1) << "released entries match no key";
    EXPECT_EQ(layout->FindKey(""), -1);
    EXPECT_EQ(layout->mCount, 4);
}

TEST_F(Layout, AnimatedEntriesGiveTheirImageOneCelRowPerFrame)
{
    mApp.AddFile("img/strip", 36, 216);
    mApp.AddFile("img/shared", 36, 216);
    mApp.AddFile("img/still", 36, 216);
    // "first" is a still entry with frame count 0, so the six rows it reports can only come from
    // "second", which shares its image. A 216 pixel strip with six rows has cels 36 high.
    PutTable("main",
        { Animated("strip", 2, "img/strip", 6, 3), Still("first", "img/shared"),
            Animated("second", 4, "img/shared", 6, 3), Animated("still", 1, "img/still", 5, 3) });
    LayoutPtr layout = NewLayout();
    ASSERT_TRUE(layout->LoadLayout("main"));
    EXPECT_EQ(layout->GetImage("strip")->GetCelRows(), 6);
    EXPECT_EQ(layout->GetImage("first")->GetCelRows(), 6) << "set through the entry that shares it";
    EXPECT_EQ(layout->GetImage("still")->GetCelRows(), 1) << "a mode-1 entry keeps its rows";
    // One image serves both "first" and "second", so a count of 1 also shows that sharing does not
    // palettize it again.
    for (const char* key : { "strip", "first", "still" })
        EXPECT_EQ(Ledger(layout->GetImage(key))->mPalettized, 1) << key;
}

// A count of 0 must not reach the image as its number of rows, even for a looping entry.
TEST_F(Layout, AFrameCountBelowOneLeavesTheRowsAsLoaded)
{
    mApp.AddFile("img/a", 36, 36);
    PutTable("main", { Animated("a", 2, "img/a", 0, 3) });
    LayoutPtr layout = NewLayout();
    ASSERT_TRUE(layout->LoadLayout("main"));
    EXPECT_EQ(layout->GetImage("a")->GetCelRows(), 1);
}

TEST_F(Layout, AMissingImageIsReportedOnceAndTheOthersStillLoad)
{
    mApp.AddFile("img/a", 10, 10);
    mApp.AddFile("img/c", 10, 10);
    // The failing entry stands between two good ones, so loading has to go on past it, and the
    // last entry repeats the failed path.
    PutTable("main",
        { Still("a", "img/a"), Animated("lost", 2, "data/images/none", 4, 2), Still("c", "img/c"),
            Animated("again", 2, "data/images/none", 4, 2) });
    LayoutPtr layout = NewLayout();
    EXPECT_FALSE(layout->LoadLayout("main"));
    ASSERT_EQ(Boxes().size(), 1u) << "an entry sharing the failed path raises no second box";
    EXPECT_EQ(Boxes()[0].mCaption, "Error");
    // The number after the line break is the entry's index: "lost" is entry 1 here, and a failing
    // entry 0 gives "0 ID".
    EXPECT_EQ(Boxes()[0].mText, "lost - resource\n1 ID - data/images/none - not found");
    EXPECT_EQ(Boxes()[0].mFlags, 0u);
    EXPECT_EQ(mApp.mLoads, (std::vector<std::string> { "img/a", "data/images/none", "img/c" }));
    EXPECT_NE(layout->GetImage("a"), nullptr);
    EXPECT_NE(layout->GetImage("c"), nullptr);
    EXPECT_EQ(layout->GetImage("lost"), nullptr);
    EXPECT_EQ(layout->GetImage("again"), nullptr);
    EXPECT_FALSE(layout->LoadEntryImage(3)) << "still without image, no cel rows or palettize on null";
    EXPECT_FALSE(layout->LoadEntryImage(0)) << "an entry that holds an image is left alone";
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(Layout, TheBoxOfAMissingImageIsRaisedFromTheLoadingThread)
{
    PutTable("game", { Still("gone", "img/gone") });
    LayoutPtr layout = NewLayout();
    // Starting from true means the false checked below must have come from the load. The join has
    // to come before result and Boxes() are read, as the other thread writes them.
    bool result = true;
    std::thread loader([&] { result = layout->LoadLayout("game"); });
    loader.join();
    EXPECT_FALSE(result);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mText, "gone - resource\n0 ID - img/gone - not found");
}

TEST_F(Layout, AMissingTableLoadsEmptyAndSaysSo)
{
    LayoutPtr layout = NewLayout();
    // An absent table still returns true, so a caller that needs to know whether entries were read
    // has to ask TableLoaded.
    EXPECT_TRUE(layout->LoadLayout("absent"));
    EXPECT_FALSE(layout->TableLoaded());
    EXPECT_EQ(layout->mCount, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Layout, LookupsOfAMissingKeyChangeNothing)
{
    PutTable("main", { Still("k", "", 1, 2), { "k", 1, 5, 6, 7, 8, "", 0, 9 } });
    LayoutPtr layout = NewLayout();
    ASSERT_TRUE(layout->LoadLayout("main"));
    // Distinct values in the order x, width, y, height let the checks show that a failed GetRect
    // writes none of the fields.
    LayoutRect rect { 11, 12, 13, 14 };
    EXPECT_EQ(layout->GetImage("missing"), nullptr);
    EXPECT_EQ(layout->GetRect(rect, "missing"), -1);
    EXPECT_EQ(rect.mX, 11);
    EXPECT_EQ(rect.mWidth, 12);
    EXPECT_EQ(rect.mY, 13);
    EXPECT_EQ(rect.mHeight, 14);
    EXPECT_EQ(layout->GetFramePeriod("missing"), 0);
    EXPECT_EQ(layout->SetVisible("missing", true), -1);
    EXPECT_EQ(layout->GetImage(nullptr), nullptr);

    // Two entries with one key: the first wins every lookup.
    EXPECT_EQ(layout->GetRect(rect, "k"), 30);
    EXPECT_EQ(rect.mX, 1);
    EXPECT_EQ(rect.mY, 2);
    EXPECT_EQ(layout->GetFramePeriod("k"), 0);
    // SetVisible returns the index of the entry it found, here 0, and the second entry with the
    // same key stays hidden.
    EXPECT_EQ(layout->SetVisible("k", true), 0);
    EXPECT_FALSE(layout->mVisible[1]);
}

TEST_F(Layout, NothingIsDrawnUntilShown)
{
    mApp.AddFile("img/a", 40, 120);
    mApp.AddFile("img/b", 20, 20);
    PutTable("main", { Animated("a", 2, "img/a", 4, 1), Still("b", "img/b", 100, 200), Still("c", "", 5, 5) });
    LayoutPtr layout = NewLayout();
    ASSERT_TRUE(layout->LoadLayout("main"));
    RecordingImage dest(800, 600);
    Graphics g(&dest);
    layout->DrawAll(&g, 3, 4);
    EXPECT_TRUE(dest.mCalls.empty());

    // "b" has an image but stays hidden, and "c" is shown but has no image, so a single blit from
    // "a" is expected.
    layout->SetVisible("a", true);
    layout->SetVisible("c", true);
    // Setting the frame directly keeps the draw check independent of animation. The 120 pixel
    // strip has four rows of 30, so frame 2 starts at y 60, and the entry at (10, 20) drawn with
    // offset (3, 4) lands at (13, 24).
    layout->mFrames[0] = 2;
    layout->DrawAll(&g, 3, 4);
    ASSERT_EQ(dest.mCalls.size(), 1u) << "an entry without image draws nothing";
    EXPECT_EQ(dest.mCalls[0].mSlot, "Blit");
    EXPECT_EQ(dest.mCalls[0].mSource, layout->GetImage("a"));
    EXPECT_EQ(dest.mCalls[0].mX, 13);
    EXPECT_EQ(dest.mCalls[0].mY, 24);
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(0, 60, 40, 30)) << "cel 2 of a four-row strip";
}

namespace {

struct AnimationCase {
    // Becomes the last part of the test name, so gtest needs it unique and made of letters and
    // digits.
    const char* mName;
    int mMode;
    int mFrames;
    std::vector<int> mShown; // frame after each advance, the first one before any
    int mModeAfter;
};

class LayoutAnimation : public KolviTest::LayoutFolderTest,
                        public ::testing::WithParamInterface<AnimationCase> { };

} // namespace

TEST_P(LayoutAnimation, FramesStayOnTheStripAndTurnAtItsEnds)
{
    const AnimationCase& c = GetParam();
    mApp.AddFile("img/strip", 36, 36 * c.mFrames);
    PutTable("main", { Animated("anim", c.mMode, "img/strip", c.mFrames, 1) });
    LayoutPtr layout = NewLayout();
    ASSERT_TRUE(layout->LoadLayout("main"));
    layout->SetVisible("anim", true);
    std::vector<int> shown { layout->mFrames[0] };
    // The first expected frame was read before the loop, so n listed frames mean n - 1 advances.
    // With period 1 each count from 1 on is a step.
    for (size_t i = 1; i < c.mShown.size(); ++i) {
        layout->AnimateAt(static_cast<int>(i));
        shown.push_back(layout->mFrames[0]);
    }
    EXPECT_EQ(shown, c.mShown);
    EXPECT_EQ(layout->mEntries[0].mAnimMode, c.mModeAfter);
}

// Loop goes from the last frame to 0. Once stops on the last frame and turns its entry into mode
// 1, which is why later advances hold it there. BackAndForth shows each end frame once per turn,
// as in 1, 2, 1, 0, 1. A single row has no neighbour to move to, so the frame must stay 0 in both
// directions.
INSTANTIATE_TEST_SUITE_P(Modes, LayoutAnimation,
    ::testing::Values(AnimationCase { "Loop", 2, 4, { 0, 1, 2, 3, 0, 1 }, 2 },
        AnimationCase { "Once", 3, 3, { 0, 1, 2, 2, 2 }, 1 },
        AnimationCase { "BackAndForth", 4, 3, { 0, 1, 2, 1, 0, 1, 2 }, 4 },
        AnimationCase { "BackAndForthOneRow", 4, 1, { 0, 0, 0 }, 4 },
        AnimationCase { "LoopOneRow", 2, 1, { 0, 0, 0 }, 2 }),
    [](const ::testing::TestParamInfo<AnimationCase>& info) { return info.param.mName; });

TEST_F(Layout, AnimationStepsOnMultiplesOfThePeriodOfVisibleEntries)
{
    mApp.AddFile("img/strip", 36, 360);
    PutTable("main",
        { Animated("shown", 2, "img/strip", 10, 5), Animated("hidden", 2, "img/strip", 10, 5),
            Animated("still", 1, "img/strip", 10, 5), Animated("zero", 2, "img/strip", 10, 0) });
    LayoutPtr layout = NewLayout();
    ASSERT_TRUE(layout->LoadLayout("main"));
    layout->SetVisible("shown", true);
    layout->SetVisible("still", true);
    layout->SetVisible("zero", true);
    std::vector<int> stepsAt;
    // Count 0 is a multiple of 5 too, so the first step comes at once and the range holds three
    // steps. Ten frames keep the strip from wrapping, so each step is a visible change.
    for (int n = 0; n <= 12; ++n) {
        const int before = layout->mFrames[0];
        layout->AnimateAt(n);
        if (layout->mFrames[0] != before)
            stepsAt.push_back(n);
    }
    EXPECT_EQ(stepsAt, (std::vector<int> { 0, 5, 10 }));
    EXPECT_EQ(layout->mFrames[1], 0) << "an invisible entry does not advance";
    EXPECT_EQ(layout->mFrames[2], 0) << "a still entry does not advance";
    EXPECT_EQ(layout->mFrames[3], 0) << "a period of 0 never advances";
}

TEST_F(Layout, AnimateReadsTheOwnersUpdateCount)
{
    mApp.AddFile("img/strip", 36, 144);
    PutTable("main", { Animated("a", 2, "img/strip", 4, 3) });
    LayoutPtr layout = NewLayout();
    ASSERT_TRUE(layout->LoadLayout("main"));
    layout->SetVisible("a", true);
    Widget owner;
    // With period 3, count 4 leaves a remainder of 1 and must not step, while 6 divides evenly and
    // moves the frame to 1.
    owner.mUpdateCount = 4;
    layout->Animate(&owner);
    EXPECT_EQ(layout->mFrames[0], 0);
    owner.mUpdateCount = 6;
    layout->Animate(&owner);
    EXPECT_EQ(layout->mFrames[0], 1);
}
