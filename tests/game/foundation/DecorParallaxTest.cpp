/*
 * Drives the scrolling landscape tick by tick and checks its panning, stage fade, water and
 * decorations. The fixture builds a landscape over a fake application and draws it into a
 * recording image, whose calls are turned back into named images at window positions, so a test
 * can compare whole pictures or just their order. Decoration lists, layer shifts, water grids and
 * the loading flag are globals shared with the landscape, so they are reset around each test.
 * Tests set up this state first, then call Update or Draw.
 */
#include "ScreenTestSupport.h"
#include "support/FakeGameContext.h"
#include "support/RecordingImage.h"

#include "framework/graphics/Graphics.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/DecorParallax.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Kolvi;
using KolviTest::LedgerImage;

namespace {

// The application side of the landscape: stage art owned by its entries,
// screen copies and the calls the landscape makes.
class LandscapeApp : public KolviTest::FakeGameContext {
public:
    // The stage slots own their images, so they are emptied here, while mFreed and the slots still
    // exist.
    ~LandscapeApp() override
    {
        for (int stage = 0; stage < kStageSlots; ++stage)
            FreeStageArt(stage);
    }
    // Hands mNextCopy over once, along with its ownership. A further call returns null, which is
    // also how a test plays a failed screen copy.
    Image* CopyScreenImage() override
    {
        ++mCopies;
        Image* copy = mNextCopy;
        mNextCopy = nullptr;
        return copy;
    }
    void DropScreen(int screenId) override { mDropped.push_back(screenId); }
    // Each slot is set to null after its delete, so freeing a stage twice is harmless; the
    // destructor does so for a stage that a finished fade has already freed. The call is recorded
    // even if the stage held nothing.
    void FreeStageArt(int stage) override
    {
        mFreed.push_back(stage);
        for (Image*& entry : mStageLayers[stage]) {
            delete entry;
            entry = nullptr;
        }
    }

    Image* mNextCopy = nullptr; // owned until handed out
    int mCopies = 0;
    std::vector<int> mDropped;
    std::vector<int> mFreed;
};

// One recorded draw in window coordinates. The defaulted comparison lets whole vectors of draws be
// checked at once.
struct Drawn {
    std::string mName;
    int mX;
    int mY;
    bool mMirrored = false;
    bool operator==(const Drawn&) const = default;
};

// Used by the test library to print a mismatch, for example "back(m)@70,61" for a mirrored image.
std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << d.mName << (d.mMirrored ? "(m)" : "") << "@" << d.mX << "," << d.mY;
}

// The key is the same for every entry, because these tests hand the image to Add directly and tell
// draws apart by the image's registered name.
DecorEntry Entry(int32_t x, int32_t y, uint8_t mirrored = 0)
{
    DecorEntry e;
    std::strcpy(e.mImageKey, "dekor");
    e.mX = x;
    e.mY = y;
    e.mMirrored = mirrored;
    return e;
}

class Landscape : public KolviTest::ScreenStateTest {
protected:
    // Drawing positions from -3000 on are recorded unclipped.
    static constexpr int kOrigin = 3000;

    // The globals are reset before the landscape is built, so it never starts on lists or shifts
    // left by another test.
    void SetUp() override
    {
        ScreenStateTest::SetUp();
        ResetLandscapeGlobals();
        for (int stage = 0; stage < 5; ++stage) {
            for (int layer = 0; layer < 3; ++layer) {
                // Builds names such as "s1L2" for stage 1, layer 2. One character per digit is
                // enough for these ranges.
                const char name[] = { 's', static_cast<char>('0' + stage), 'L', static_cast<char>('0' + layer), 0 };
                // Allocated bare, not through Own, because FreeStageArt deletes whatever sits in a
                // stage slot.
                mApp.mStageLayers[stage][layer] = Named(new LedgerImage(800, 100), name);
            }
        }
        mLandscape = std::make_unique<CDecorParallax>(&mApp, 0);
    }
    // The global lists hold plain pointers to images that die with the fixture, so they are
    // cleared while those images still exist.
    void TearDown() override
    {
        ResetLandscapeGlobals();
        ScreenStateTest::TearDown();
    }
    static void ResetLandscapeGlobals()
    {
        gDecorState.store(DECOR_UNSET);
        gFrontLayerShift = 0;
        gMiddleLayerShift = 0;
        gWaterGridReady = false;
        gDecorBack.Clear();
        gDecorFront.Clear();
        gPrevDecorBack.Clear();
        gPrevDecorFront.Clear();
    }

    // Names are keyed by address and outlive a deleted image. Naming a new image at a reused
    // address replaces the old name.
    Image* Named(Image* image, const std::string& name)
    {
        mNames[image] = name;
        return image;
    }
    // For images that no stage slot or screen copy will own. The fixture keeps them until the test
    // ends, so they must not be put where FreeStageArt would delete them.
    Image* Own(const std::string& name, int width = 40, int height = 20)
    {
        return Named(mOwned.emplace_back(std::make_unique<LedgerImage>(width, height)).get(), name);
    }
    void InstallLandscapeImages()
    {
        gGameImages.mWater0 = Own("water0");
        gGameImages.mWater1 = Own("water1");
        gGameImages.mWater2 = Own("water2");
        gGameImages.mWater3 = Own("water3");
        gGameImages.mWaterAlpha = Own("water_alph", 400, 60);
        gGameImages.mWaterAlpha2 = Own("water_alph2", 800, 60);
        gGameImages.mIslandLeft = Own("island_l");
        gGameImages.mIslandRight = Own("island_r");
    }

    // Draws one frame and translates the recorded calls. The old calls are cleared first, so any
    // pointer into mDest.mCalls is stale after this, and Sequence and Only come through here too.
    std::vector<Drawn> Draw()
    {
        mDest.mCalls.clear();
        Graphics g(&mDest);
        // Moves the window's corner well inside the 8000 x 8000 target, so draws left of or above
        // the window are recorded as well. The same offset is taken off each call below.
        g.Translate(kOrigin, kOrigin);
        mLandscape->Draw(&g);
        std::vector<Drawn> drawn;
        for (const DrawCall& call : mDest.mCalls) {
            const auto name = mNames.find(call.mSource);
            Drawn d { name != mNames.end() ? name->second : "?", call.mX - kOrigin, call.mY - kOrigin };
            if (call.mSlot == "BlitMirrored")
                d.mMirrored = true;
            // These calls carry float positions. Truncating before the origin is removed rounds
            // down even left of the window: -83.5 becomes 2916.5, then 2916, then -84.
            if (call.mSlot == "BlitSubpixel" || call.mSlot == "BlitMatrix") {
                d.mX = static_cast<int>(call.mFX) - kOrigin;
                d.mY = static_cast<int>(call.mFY) - kOrigin;
            }
            drawn.push_back(d);
        }
        return drawn;
    }
    // The names drawn, with runs of one name folded into "name*count".
    std::vector<std::string> Sequence()
    {
        std::vector<std::string> out;
        int run = 0;
        std::string last;
        // Ends the current run. It does nothing while run is 0, so the first image, or an empty
        // frame, adds no blank name.
        auto flush = [&] {
            if (run > 0)
                out.push_back(run == 1 ? last : last + "*" + std::to_string(run));
        };
        for (const Drawn& d : Draw()) {
            if (d.mName == last) {
                ++run;
                continue;
            }
            flush();
            last = d.mName;
            run = 1;
        }
        // The last run has no different name after it to end it.
        flush();
        return out;
    }
    std::vector<Drawn> Only(const std::string& name)
    {
        std::vector<Drawn> out;
        for (const Drawn& d : Draw())
            if (d.mName == name)
                out.push_back(d);
        return out;
    }
    // A new landscape over the same art, the globals and the app's records
    // back at their start.
    void Fresh()
    {
        ResetLandscapeGlobals();
        mApp.mDropped.clear();
        mApp.mFreed.clear();
        mLandscape = std::make_unique<CDecorParallax>(&mApp, 0);
    }
    // Starts a two-page pan by setting the fields directly: 1 pans left and 2 right. A direction
    // other than 0 is what marks the pan as running, and the pan sets it back to 0 at its end.
    void StartPan(int direction)
    {
        mLandscape->mPanPages = 2;
        mLandscape->mPagesDone = 0;
        mLandscape->mDropScreen = SCREEN_MAIN_MENU;
        mLandscape->mPanDirection = static_cast<int8_t>(direction);
    }

    // Declared before mLandscape, which is given its address, so it is destroyed after it.
    LandscapeApp mApp;
    std::unique_ptr<CDecorParallax> mLandscape;
    std::vector<std::unique_ptr<LedgerImage>> mOwned;
    std::map<const Image*, std::string> mNames;
    RecordingImage mDest { 8000, 8000 };
};

} // namespace

TEST_F(Landscape, StartsWithTheRowsSpeedsAndCopiesOfAReset)
{
    const LayerInfo& info = *mLandscape->mLayerInfo;
    EXPECT_EQ(std::vector<int>(info.mRowY, info.mRowY + 3), (std::vector<int> { 0, 300, 465 }));
    EXPECT_EQ(std::vector<int>(info.mSpeed, info.mSpeed + 3), (std::vector<int> { 0, 5, 20 }));
    // Layer 0 has two copies 800 apart, while layers 1 and 2 have three copies 400 apart.
    EXPECT_EQ(mLandscape->mCopyX[0][0], 0);
    EXPECT_EQ(mLandscape->mCopyX[0][1], 800);
    for (int layer = 1; layer < 3; ++layer) {
        EXPECT_EQ(mLandscape->mCopyX[layer][0], 0);
        EXPECT_EQ(mLandscape->mCopyX[layer][1], 400);
        EXPECT_EQ(mLandscape->mCopyX[layer][2], 800);
    }
    EXPECT_EQ(mLandscape->mLeadLeft, 1);
    EXPECT_EQ(mLandscape->mLeadRight, 0);
    EXPECT_EQ(mLandscape->mFadeAlpha, 255);
    EXPECT_EQ(mLandscape->mPanDirection, 0);
    EXPECT_EQ(mLandscape->mLastDirection, 1);
    EXPECT_FALSE(mLandscape->mFading);
}

namespace {

// What one pan must leave behind. The ticks count calls of Update from 1, and the copy positions
// are those after the last step.
struct PanCase {
    int mDirection;
    int mPageTick; // the page step
    int mEndTick; // the last step
    int mLayer0[2];
    int mLayer1[3];
    int mLayer2[3];
    int mMiddleShift;
    int mLeadLeft;
    int mLeadRight;
};

// The front layer moves 20 a tick, so a page of 800 takes 40 ticks. The left pan takes all 80
// steps and its middle shift ends at 80 * -5 = -400; the right pan ends one step sooner, at 79 * 5
// = 395. In layer 2 the right pan's first copy reaches 800 at tick 40, jumps to -400 at tick 41
// and ends at -400 + 39 * 20 = 380.
const PanCase kPans[] = {
    { 1, 41, 80, { 0, 800 }, { -400, 0, 400 }, { -400, 0, 400 }, -400, 2, 1 },
    { 2, 40, 79, { 0, -800 }, { 395, 795, -5 }, { 380, 780, -20 }, 395, 0, 2 },
};

} // namespace

TEST_F(Landscape, ATwoPagePanDropsTheScreenOnceAtItsLastStep)
{
    for (const PanCase& pan : kPans) {
        SCOPED_TRACE(pan.mDirection);
        Fresh();
        gDecorState.store(DECOR_ARRIVING);
        gPrevDecorBack.Add(nullptr, Entry(1, 2), &gFrontLayerShift);
        gPrevDecorFront.Add(nullptr, Entry(3, 4), &gFrontLayerShift);
        StartPan(pan.mDirection);
        const int speed[3] = { 0, 5, 20 };
        int tick = 0;
        // The limit keeps a pan that never ends from hanging the test; the tick count checked
        // after the loop then reports it.
        while (mLandscape->mPanDirection != 0 && tick < 1000) {
            int before[3][3];
            for (int l = 0; l < 3; ++l)
                for (int c = 0; c < 3; ++c)
                    before[l][c] = mLandscape->mCopyX[l][c];
            mLandscape->Update();
            ++tick;
            // Each copy moves by its layer's speed, after a jump at the edge.
            for (int l = 0; l < 3; ++l) {
                for (int c = 0; c < CDecorParallax::CopyCount(l); ++c) {
                    const int now = mLandscape->mCopyX[l][c];
                    const int was = before[l][c];
                    if (pan.mDirection == 1) {
                        // The jump is tested on the position before the step and the speed is
                        // still applied, so a copy at -400 lands on 800 - 20 = 780 in layer 2.
                        // Layer 0 has speed 0, so a left pan leaves it alone.
                        const bool jumps = was <= (l == 0 ? -800 : -400);
                        EXPECT_EQ(now, (jumps ? 800 : was) - speed[l]) << "tick " << tick << " layer " << l;
                    } else {
                        // At the right edge the test is met by layer 0 as well: its copy at 800
                        // goes to -800 on the first step and then stays, as its speed is 0.
                        const bool jumps = was >= 800;
                        EXPECT_EQ(now, (jumps ? (l == 0 ? -800 : -400) : was) + speed[l])
                            << "tick " << tick << " layer " << l;
                    }
                }
            }
            EXPECT_EQ(mApp.mDropped.size(), tick == pan.mEndTick ? 1u : 0u) << tick;
            // The previous decorations go at the page step, long before the end, while the state
            // stays at arriving until the very last step.
            EXPECT_EQ(gPrevDecorBack.Empty(), tick >= pan.mPageTick) << tick;
            EXPECT_EQ(gPrevDecorFront.Empty(), tick >= pan.mPageTick) << tick;
            EXPECT_EQ(gDecorState.load(), tick == pan.mEndTick ? DECOR_IN_PLACE : DECOR_ARRIVING) << tick;
            EXPECT_EQ(mLandscape->mPagesDone, tick >= pan.mPageTick ? 1 : 0) << tick;
        }
        EXPECT_EQ(tick, pan.mEndTick);
        EXPECT_EQ(mApp.mDropped, std::vector<int> { SCREEN_MAIN_MENU });
        EXPECT_EQ(mLandscape->mPanDirection, 0);
        EXPECT_EQ(mLandscape->mLastDirection, pan.mDirection);
        EXPECT_EQ(gFrontLayerShift, 0);
        EXPECT_EQ(gMiddleLayerShift, pan.mMiddleShift);
        // Both leads end two rotations from their start of 1 and 0: left goes 1, 0, 2 for the left
        // lead, and right goes 0, 1, 2 for the right lead.
        EXPECT_EQ(mLandscape->mLeadLeft, pan.mLeadLeft);
        EXPECT_EQ(mLandscape->mLeadRight, pan.mLeadRight);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(mLandscape->mCopyX[0][c], pan.mLayer0[c]);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(mLandscape->mCopyX[1][c], pan.mLayer1[c]);
            EXPECT_EQ(mLandscape->mCopyX[2][c], pan.mLayer2[c]);
        }
        mLandscape->Update();
        EXPECT_EQ(mApp.mDropped.size(), 1u) << "an idle landscape does not pan";
        EXPECT_EQ(mLandscape->mCopyX[2][0], pan.mLayer2[0]);
    }
}

TEST_F(Landscape, APanSettlesOnlyArrivingDecorations)
{
    // Every state here except arriving must come through a whole pan unchanged, including 2, which
    // has no name in these tests.
    for (const uint8_t state : { DECOR_HIDDEN, DECOR_IN_PLACE, uint8_t(2), DECOR_UNSET }) {
        for (int direction : { 1, 2 }) {
            Fresh();
            gDecorState.store(state);
            StartPan(direction);
            for (int tick = 0; tick < 200 && mLandscape->mPanDirection != 0; ++tick)
                mLandscape->Update();
            EXPECT_EQ(gDecorState.load(), state) << direction;
        }
    }
}

TEST_F(Landscape, TheMiddleShiftWrapsBackToZeroAtTheEndOfAPanPastAPage)
{
    gMiddleLayerShift = -400; // a second left pan takes it to -800
    StartPan(1);
    while (mLandscape->mPanDirection != 0)
        mLandscape->Update();
    // Set to 0 by the end (at -795 before it) and moved by that same step.
    EXPECT_EQ(gMiddleLayerShift, -5);

    // The shift is a global, so it is set by hand for the second half. Pans of 79 steps would
    // carry 400 on to 795, and the wrap leaves 5 instead.
    mLandscape = std::make_unique<CDecorParallax>(&mApp, 0);
    gMiddleLayerShift = 400; // a right pan takes it to 795 before its end
    StartPan(2);
    while (mLandscape->mPanDirection != 0)
        mLandscape->Update();
    EXPECT_EQ(gMiddleLayerShift, 5);
}

TEST_F(Landscape, TheLeadCopiesRotate)
{
    // Rotating left takes the left lead down by one, modulo 3, and rotating right takes the right
    // lead up by one. Each call also sets the other lead so that the left one stays one ahead of
    // the right, modulo 3: a left lead of 0 goes with a right lead of 2.
    const int left[3][3] = { { 1, 0, 2 }, { 0, 2, 1 }, { 2, 1, 0 } }; // from, to, right lead
    for (const auto& step : left) {
        mLandscape->mLeadLeft = static_cast<int8_t>(step[0]);
        mLandscape->RotateCopiesLeft();
        EXPECT_EQ(mLandscape->mLeadLeft, step[1]);
        EXPECT_EQ(mLandscape->mLeadRight, step[2]);
    }
    const int right[3][3] = { { 0, 1, 2 }, { 1, 2, 0 }, { 2, 0, 1 } }; // from, to, left lead
    for (const auto& step : right) {
        mLandscape->mLeadRight = static_cast<int8_t>(step[0]);
        mLandscape->RotateCopiesRight();
        EXPECT_EQ(mLandscape->mLeadRight, step[1]);
        EXPECT_EQ(mLandscape->mLeadLeft, step[2]);
    }
}

TEST_F(Landscape, ACrossFadeSnapshotsTheOldPictureAndSwitchesStageAfter255Ticks)
{
    mApp.mStage = 2;
    // Only this image is given the deletion counter, so the stage's ordinary layers do not add to
    // the count of 1 checked below.
    auto* snapshot = new LedgerImage(800, 600, &mApp.mDeletions);
    mApp.mNextCopy = Named(snapshot, "snapshot");
    for (DecorLayer* layer : { &gDecorBack, &gDecorFront, &gPrevDecorBack, &gPrevDecorFront })
        layer->Add(nullptr, Entry(0, 0), &gFrontLayerShift);

    mLandscape->StartStageFade(4);
    EXPECT_TRUE(mLandscape->mFading);
    EXPECT_EQ(mLandscape->mFadeStage, 4);
    EXPECT_EQ(mApp.mCopies, 1);
    // The copy is kept in the old stage's own slot, so freeing that stage at the end of the fade
    // deletes it too.
    EXPECT_EQ(mApp.mStageLayers[2][kStageSnapshotSlot], snapshot);
    for (DecorLayer* layer : { &gDecorBack, &gDecorFront, &gPrevDecorBack, &gPrevDecorFront })
        EXPECT_TRUE(layer->Empty());

    // A pan asked for meanwhile neither steps nor stops the fade's clock.
    StartPan(1);
    // With a pan and a fade both set, Update advances neither: the copies stay in place and the
    // alpha stays at 255.
    mLandscape->Update();
    EXPECT_EQ(mLandscape->mCopyX[2][0], 0);
    EXPECT_EQ(mLandscape->mFadeAlpha, 255);
    // The fade counts only once no pan is set, so the loop below starts from a full 255.
    mLandscape->mPanDirection = 0;

    // 254 updates bring the alpha down to 1 with the old stage still current. The 255th switches
    // the stage, frees the old art and puts the alpha back to 255.
    for (int tick = 1; tick < 255; ++tick) {
        mLandscape->Update();
        ASSERT_EQ(mApp.mStage, 2) << tick;
        ASSERT_EQ(mLandscape->mFadeAlpha, 255 - tick);
    }
    EXPECT_TRUE(mApp.mFreed.empty());
    mLandscape->Update();
    EXPECT_EQ(mApp.mStage, 4);
    EXPECT_FALSE(mLandscape->mFading);
    EXPECT_EQ(mLandscape->mFadeAlpha, 255);
    EXPECT_EQ(mApp.mFreed, std::vector<int> { 2 });
    EXPECT_EQ(mApp.mDeletions, 1) << "the snapshot goes with the old stage's art";
    // A finished fade must not run again and free a second stage.
    for (int tick = 0; tick < 300; ++tick)
        mLandscape->Update();
    EXPECT_EQ(mApp.mFreed.size(), 1u);
}

TEST_F(Landscape, AFadeWithoutAScreenCopyDrawsTheNewStageOnly)
{
    mApp.mStage = 0;
    gLoadingComplete.store(true);
    InstallLandscapeImages();
    // mNextCopy is null here, so the snapshot slot stays empty and only the target stage is drawn,
    // without water even though its images are installed.
    mLandscape->StartStageFade(1);
    EXPECT_EQ(mApp.mStageLayers[0][kStageSnapshotSlot], nullptr);
    EXPECT_EQ(Sequence(), (std::vector<std::string> { "s1L0*2", "s1L1*3", "s1L2*3", "island_r", "island_l" }));
}

TEST_F(Landscape, AFadeToAStageOutsideTheArtIsRefused)
{
    // The refusal comes before the screen is copied, so no image is made that nobody would own.
    for (int stage : { -1, 6 }) {
        mLandscape->StartStageFade(stage);
        EXPECT_FALSE(mLandscape->mFading);
        EXPECT_EQ(mApp.mCopies, 0);
    }
}

TEST_F(Landscape, DuringAFadeTheSnapshotIsModulatedOverTheNewStage)
{
    mApp.mStage = 2;
    gLoadingComplete.store(true);
    gDecorState.store(DECOR_IN_PLACE);
    mApp.mNextCopy = Named(new LedgerImage(800, 600), "snapshot");
    mLandscape->StartStageFade(1);
    InstallLandscapeImages();
    // Added after the fade has started, because starting it empties the lists. It is missing from
    // the expected picture, since a fade draws no decorations.
    gDecorFront.Add(Own("front"), Entry(10, 10), &gFrontLayerShift);
    for (int tick = 0; tick < 55; ++tick)
        mLandscape->Update();

    const std::vector<Drawn> expected { { "s1L0", 0, 0 }, { "s1L0", 800, 0 }, { "s1L1", 0, 300 },
        { "s1L1", 400, 300 }, { "s1L1", 800, 300 }, { "s1L2", 0, 465 }, { "s1L2", 400, 465 },
        { "s1L2", 800, 465 }, { "island_r", 657, 234 }, { "island_l", 0, 230 }, { "snapshot", 0, 0 } };
    EXPECT_EQ(Draw(), expected);
    // 55 ticks leave an alpha of 255 - 55 = 200. Only the snapshot on top is made translucent; the
    // new stage beneath it is drawn in plain white.
    EXPECT_EQ(mDest.mCalls.back().mColor, Color(255, 255, 255, 200));
    EXPECT_EQ(mDest.mCalls.front().mColor, Color::White);
}

TEST_F(Landscape, WaterMovesOnStagesOneAndThreeOnly)
{
    mApp.mStage = 2;
    mLandscape->Update();
    EXPECT_FALSE(gWaterGridReady);

    mApp.mStage = 3;
    mLandscape->Update();
    ASSERT_TRUE(gWaterGridReady);
    for (int j = 0; j < kWaterRows; ++j) {
        for (int k = 0; k < kWaterColumns; ++k) {
            const WaterPoint& a = gWaterGridA[j * kWaterColumns + k];
            const WaterPoint& b = gWaterGridB[j * kWaterColumns + k];
            // The update that builds the grids does not move them, so both start on the same
            // 64-spaced points, one cell outside the window's corner.
            EXPECT_EQ(a.mX, k * 64 - 64);
            EXPECT_EQ(a.mY, j * 64 - 64);
            EXPECT_EQ(b.mX, a.mX);
            EXPECT_EQ(b.mY, a.mY);
        }
    }

    // One point at each edge and one inside, in each grid.
    gWaterGridA[0] = { 100, 320 }; // y wraps first
    gWaterGridA[1] = { 832, 319.99f }; // then x
    gWaterGridA[2] = { 831.99f, 100 };
    gWaterGridB[0] = { -64, 320 };
    gWaterGridB[1] = { -64, 319.99f };
    gWaterGridB[2] = { -63.99f, 100 };
    // Grid A drifts by 0.02 in x and y; grid B by -0.02 in x and 0.04 in y. A point that wraps on
    // an axis makes no other move in that tick, so B's point at (-64, 320) wraps in y and keeps
    // its x. The limits are tested before the step, which is why 831.99 may reach 832.01.
    mApp.mStage = 1;
    mLandscape->Update();
    EXPECT_FLOAT_EQ(gWaterGridA[0].mX, 100);
    EXPECT_FLOAT_EQ(gWaterGridA[0].mY, -64);
    EXPECT_FLOAT_EQ(gWaterGridA[1].mX, -64);
    EXPECT_FLOAT_EQ(gWaterGridA[1].mY, 319.99f);
    EXPECT_FLOAT_EQ(gWaterGridA[2].mX, 832.01f);
    EXPECT_FLOAT_EQ(gWaterGridA[2].mY, 100.02f);
    EXPECT_FLOAT_EQ(gWaterGridB[0].mX, -64);
    EXPECT_FLOAT_EQ(gWaterGridB[0].mY, -64);
    EXPECT_FLOAT_EQ(gWaterGridB[1].mX, 832);
    EXPECT_FLOAT_EQ(gWaterGridB[1].mY, 319.99f);
    EXPECT_FLOAT_EQ(gWaterGridB[2].mX, -64.01f);
    EXPECT_FLOAT_EQ(gWaterGridB[2].mY, 100.04f);
    EXPECT_FLOAT_EQ(gWaterGridA[3].mX, 128.02f);
    EXPECT_FLOAT_EQ(gWaterGridA[3].mY, -63.98f);
    EXPECT_FLOAT_EQ(gWaterGridB[3].mX, 127.98f);
    EXPECT_FLOAT_EQ(gWaterGridB[3].mY, -63.96f);

    const WaterPoint kept = gWaterGridA[20];
    mApp.mStage = 2;
    mLandscape->Update();
    EXPECT_EQ(gWaterGridA[20].mX, kept.mX);
    EXPECT_EQ(gWaterGridA[20].mY, kept.mY);
}

namespace {

// One stage's expected picture as Sequence writes it, from back to front, with the acceleration
// option on or off.
struct OrderCase {
    int mStage;
    bool mAcceleration;
    std::vector<std::string> mOrder;
};

} // namespace

TEST_F(Landscape, EachStageDrawsItsLayersInItsOrder)
{
    const OrderCase cases[] = {
        { 1, true,
            { "s1L1*3", "water1*84", "water0*84", "water_alph*2", "s1L0*2", "island_r", "island_l", "back",
                "s1L2*3", "front" } },
        { 1, false, { "s1L1*3", "water_alph*2", "s1L0*2", "island_r", "island_l", "back", "s1L2*3", "front" } },
        { 3, true, { "s3L1", "water3*84", "water2*84", "water_alph2", "s3L0*2", "back", "s3L2*3", "front" } },
        { 0, true, { "s0L0*2", "back", "s0L1*3", "s0L2*3", "front" } },
        { 2, true, { "s2L0*2", "back", "s2L1*3", "s2L2*3", "front" } },
        { 4, false, { "s4L0*2", "back", "s4L1*3", "s4L2*3", "front" } },
    };
    gLoadingComplete.store(true);
    gDecorState.store(DECOR_IN_PLACE);
    InstallLandscapeImages();
    gDecorBack.Add(Own("back"), Entry(5, 6), &gFrontLayerShift);
    gDecorFront.Add(Own("front"), Entry(7, 8), &gFrontLayerShift);
    // Called directly, because Update moves the water only on stages 1 and 3. Without the grids
    // the water sprites would have no points.
    mLandscape->UpdateWater(); // builds the grids
    for (const OrderCase& c : cases) {
        mApp.mStage = c.mStage;
        gOptionAcceleration = c.mAcceleration ? 1 : 0;
        EXPECT_EQ(Sequence(), c.mOrder) << "stage " << c.mStage;
    }
}

TEST_F(Landscape, LayersAndWaterSitAtTheirRows)
{
    gLoadingComplete.store(true);
    InstallLandscapeImages();
    mLandscape->UpdateWater();
    mApp.mStage = 1;
    // On stage 1 this layer sits at 274 and not at its usual row of 300. Stage 3 draws it only
    // once, at 310.
    EXPECT_EQ(Only("s1L1"), (std::vector<Drawn> { { "s1L1", 0, 274 }, { "s1L1", 400, 274 }, { "s1L1", 800, 274 } }));
    EXPECT_EQ(Only("water_alph"), (std::vector<Drawn> { { "water_alph", 0, 274 }, { "water_alph", 400, 274 } }));
    // Each water sprite is centred on its point (40 x 20 images), at sub-pixel
    // positions.
    gWaterGridA[83].mX += 0.25f;
    Draw();
    // Reads the raw calls, as Drawn drops the fractions. The pointers last only until the next
    // Draw, so they are checked before Only is called again.
    std::vector<const DrawCall*> water;
    for (const DrawCall& call : mDest.mCalls)
        if (mNames[call.mSource] == "water0")
            water.push_back(&call);
    ASSERT_EQ(water.size(), 84u);
    EXPECT_EQ(water[0]->mSlot, "BlitSubpixel");
    EXPECT_FLOAT_EQ(water[0]->mFX - kOrigin, -64 - 20 + 0.5f);
    EXPECT_FLOAT_EQ(water[0]->mFY - kOrigin, -64 + 274 - 10 + 0.5f);
    // Point 83 is the last of 6 rows of 14: column 13 gives 13 * 64 - 64 = 768 and row 5 gives
    // 256. Half the image's size is taken off, and half a pixel is added.
    EXPECT_FLOAT_EQ(water[83]->mFX - kOrigin, 768.25f - 20 + 0.5f);
    EXPECT_FLOAT_EQ(water[83]->mFY - kOrigin, 256 + 274 - 10 + 0.5f);
    EXPECT_EQ(Only("s1L0"), (std::vector<Drawn> { { "s1L0", 0, 0 }, { "s1L0", 800, 0 } }));
    EXPECT_EQ(Only("s1L2"), (std::vector<Drawn> { { "s1L2", 0, 465 }, { "s1L2", 400, 465 }, { "s1L2", 800, 465 } }));

    mApp.mStage = 3;
    EXPECT_EQ(Only("s3L1"), (std::vector<Drawn> { { "s3L1", 0, 310 } }));
    EXPECT_EQ(Only("water_alph2"), (std::vector<Drawn> { { "water_alph2", 0, 320 } }));

    mApp.mStage = 0;
    mLandscape->mCopyX[1][0] = -123;
    EXPECT_EQ(Only("s0L1"), (std::vector<Drawn> { { "s0L1", -123, 300 }, { "s0L1", 400, 300 }, { "s0L1", 800, 300 } }));
}

TEST_F(Landscape, MissingImagesAreSkipped)
{
    for (int stage = 0; stage < kStageSlots; ++stage)
        mApp.FreeStageArt(stage);
    gLoadingComplete.store(true);
    gDecorState.store(DECOR_IN_PLACE);
    gDecorBack.Add(nullptr, Entry(5, 6), &gFrontLayerShift);
    gDecorFront.Add(nullptr, Entry(7, 8), &gMiddleLayerShift);
    // An entry without an image must be skipped before its shift is read, since this shift is null
    // too.
    gDecorFront.Add(nullptr, Entry(7, 8), nullptr);
    mLandscape->UpdateWater();
    for (int stage = 0; stage < kStageSlots; ++stage) {
        mApp.mStage = stage;
        EXPECT_TRUE(Draw().empty()) << stage;
    }
    mLandscape->StartStageFade(3); // no screen copy either
    EXPECT_TRUE(Draw().empty());
}

TEST_F(Landscape, NoDecorationOrLoadedImageIsDrawnBeforeLoadingIsComplete)
{
    InstallLandscapeImages();
    gDecorBack.Add(Own("back"), Entry(5, 6), &gFrontLayerShift);
    gDecorFront.Add(Own("front"), Entry(7, 8), &gFrontLayerShift);
    mLandscape->UpdateWater();
    for (const uint8_t state : { DECOR_UNSET, DECOR_IN_PLACE, DECOR_ARRIVING }) {
        gDecorState.store(state);
        // Nothing at all: the loading thread reads the stage art too, and the
        // company logo's veil covers the window until loading is complete.
        for (int stage : { 1, 3 }) {
            mApp.mStage = stage;
            EXPECT_EQ(Sequence(), std::vector<std::string>()) << int(state);
        }
    }
    gLoadingComplete.store(true);
    // 255 is neither hidden nor in place, yet on stage 3 it still shows both current lists.
    gDecorState.store(DECOR_UNSET);
    mApp.mStage = 3;
    EXPECT_EQ(Sequence(),
        (std::vector<std::string> { "s3L1", "water3*84", "water2*84", "water_alph2", "s3L0*2", "back", "s3L2*3",
            "front" }))
        << "once loaded, stage 3 shows its back list and any state but 0 its front list";
}

TEST_F(Landscape, DecorationsFollowTheirShiftsAndThePan)
{
    gLoadingComplete.store(true);
    mApp.mStage = 0;
    gFrontLayerShift = -100;
    gMiddleLayerShift = -30;
    Image* back = Own("back");
    Image* front = Own("front");
    Image* old = Own("old");
    gDecorBack.Add(back, Entry(50, 60), &gFrontLayerShift);
    gDecorBack.Add(back, Entry(70, 61, 1), &gFrontLayerShift);
    gPrevDecorBack.Add(old, Entry(10, 62, 1), &gFrontLayerShift);
    gDecorFront.Add(front, Entry(200, 400), &gFrontLayerShift);
    gDecorFront.Add(front, Entry(220, 401, 1), &gFrontLayerShift);
    gPrevDecorFront.Add(old, Entry(30, 402), &gFrontLayerShift);
    const auto decor = [&] {
        std::vector<Drawn> out;
        for (const Drawn& d : Draw())
            if (d.mName == "back" || d.mName == "front" || d.mName == "old")
                out.push_back(d);
        return out;
    };

    gDecorState.store(DECOR_IN_PLACE);
    // Once in place, back entries ignore the shift and stay at 50, while front entries follow it:
    // 200 - 100 = 100. The previous lists are not drawn.
    EXPECT_EQ(decor(),
        (std::vector<Drawn> { { "back", 50, 60 }, { "back", 70, 61, true }, { "front", 100, 400 },
            { "front", 120, 401, true } }));

    gDecorState.store(DECOR_HIDDEN);
    EXPECT_TRUE(decor().empty());

    // Arriving with a left pan after one page.
    gDecorState.store(DECOR_ARRIVING);
    StartPan(1);
    mLandscape->mPagesDone = 1;
    // An arriving back entry stands one page to the right for each page still to go: 50 + (2 - 1)
    // * 800 - 100 = 750. Front entries are drawn twice, at 100 and a page further right at 900.
    EXPECT_EQ(decor(),
        (std::vector<Drawn> { { "back", 750, 60 }, { "back", 770, 61, true }, { "old", -90, 62, true },
            { "front", 100, 400 }, { "front", 900, 400 }, { "front", 120, 401, true },
            { "front", 920, 401, true }, { "old", -70, 402 } }));

    mLandscape->mPanDirection = 2;
    mLandscape->mPagesDone = 0;
    // With no page done the back entry is two pages off, 50 + 1600 - 100 = 1550. On a right pan
    // the second front copy lies a page to the left, 100 - 800 = -700.
    EXPECT_EQ(decor(),
        (std::vector<Drawn> { { "back", 1550, 60 }, { "back", 1570, 61, true }, { "old", -90, 62, true },
            { "front", 100, 400 }, { "front", -700, 400 }, { "front", 120, 401, true },
            { "front", -680, 401, true }, { "old", -70, 402 } }));

    // Front decorations on the middle layer's shift repeat a page either side
    // and leave the previous front list undrawn.
    gDecorFront.Clear();
    gDecorFront.Add(front, Entry(200, 400), &gMiddleLayerShift);
    // This entry uses the front shift but shares the list with one on the middle shift, so it
    // repeats as well: 300 - 100 = 200, then 1000 and -600.
    gDecorFront.Add(front, Entry(300, 410), &gFrontLayerShift);
    mLandscape->mPanDirection = 0;
    EXPECT_EQ(decor(),
        (std::vector<Drawn> { { "back", 1550, 60 }, { "back", 1570, 61, true }, { "old", -90, 62, true },
            { "front", 170, 400 }, { "front", 970, 400 }, { "front", -630, 400 }, { "front", 200, 410 },
            { "front", 1000, 410 }, { "front", -600, 410 } }));
}

TEST_F(Landscape, OnStageThreeArrivingDecorationsAlsoShowInPlace)
{
    gLoadingComplete.store(true);
    gDecorState.store(DECOR_ARRIVING);
    mApp.mStage = 3;
    gFrontLayerShift = 0;
    gDecorBack.Add(Own("back"), Entry(50, 60), &gFrontLayerShift);
    gDecorFront.Add(Own("front"), Entry(200, 400), &gFrontLayerShift);
    gPrevDecorFront.Add(Own("old"), Entry(30, 402), &gFrontLayerShift);
    std::vector<Drawn> decor;
    for (const Drawn& d : Draw())
        if (d.mName == "back" || d.mName == "front" || d.mName == "old")
            decor.push_back(d);
    // The back entry shows at 50 and again two pages on, at 50 + 1600 = 1650, without StartPan
    // having been called. The front entry shows once and the previous front list not at all.
    EXPECT_EQ(decor,
        (std::vector<Drawn> { { "back", 50, 60 }, { "back", 1650, 60 }, { "front", 200, 400 } }));
}

TEST_F(Landscape, DecorationsFarOutsideTheWindowAreNotDrawn)
{
    gLoadingComplete.store(true);
    gDecorState.store(DECOR_IN_PLACE);
    gFrontLayerShift = 2147483000;
    // The sum is 4294966000, beyond 32 bits. Wrapped round it would be -1296, which the recording
    // target would still catch, so the count below also shows that the position does not wrap.
    gDecorFront.Add(Own("front"), Entry(2147483000, 5), &gFrontLayerShift);
    gDecorFront.Add(Own("front"), Entry(-2147483000, 5), &gFrontLayerShift);
    gDecorBack.Add(Own("back"), Entry(5, -2147483000), &gFrontLayerShift);
    int decor = 0;
    for (const Drawn& d : Draw())
        decor += d.mName == "front" || d.mName == "back" ? 1 : 0;
    EXPECT_EQ(decor, 1) << "only x - 2147483000 + 2147483000 = 0 is on screen";
}

TEST_F(Landscape, UpdateMarksTheWidgetDirty)
{
    mLandscape->mDirty = false;
    mLandscape->Update();
    EXPECT_TRUE(mLandscape->mDirty);
}

TEST_F(Landscape, BusyWhilePanningOrFading)
{
    EXPECT_FALSE(mLandscape->IsBusy());
    StartPan(2);
    EXPECT_TRUE(mLandscape->IsBusy());
    while (mLandscape->mPanDirection != 0)
        mLandscape->Update();
    EXPECT_FALSE(mLandscape->IsBusy());

    mLandscape->StartStageFade(5);
    for (int tick = 0; tick < 10; ++tick)
        mLandscape->Update();
    EXPECT_TRUE(mLandscape->IsBusy());
    // Ten ticks into the fade the reported alpha is 255 - 10 = 245.
    const LandscapeFade fade = mLandscape->GetFade();
    EXPECT_TRUE(fade.mRunning);
    EXPECT_EQ(fade.mTargetStage, 5);
    EXPECT_EQ(fade.mAlpha, 245);
}
