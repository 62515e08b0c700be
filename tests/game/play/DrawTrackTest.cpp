/*
 * Prerenders a track into two recording layers and compares the list of sub-pixel blits, in order,
 * with the expected images and positions. The fixture gives stage 2 a full set of tube images and
 * track pieces, and each test fills the point lists of the game before calling PrerenderTrack.
 * List 3 and then list 1 end up on the first layer, list 2 on the second, and list 0 on neither.
 * The order within a layer matters, since a later blit covers an earlier one.
 */
#include "DrawTestSupport.h"

using namespace Kolvi;
using namespace KolviTest;

namespace {

// A track image that records its sub-pixel blits.
class RecordingLayer : public MemoryImage {
public:
    // Only the size is set, so no pixel memory is asked for here; a test can then read a null
    // mBits as proof that nothing touched the layer.
    RecordingLayer()
    {
        mWidth = 800;
        mHeight = 600;
    }
    void BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode) override
    {
        DrawCall& call = mCalls.emplace_back();
        call.mSlot = "BlitSubpixel";
        call.mSource = source;
        call.mFX = x;
        call.mFY = y;
        call.mSourceRect = sourceRect;
        call.mClip = clip;
        call.mColor = color;
        call.mDrawMode = drawMode;
    }
    std::vector<DrawCall> mCalls;
};

class PrerenderTrack : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        mApp.mStage = 2;
        mApp.mTrackLayer1 = &mLayer1;
        mApp.mTrackLayer2 = &mLayer2;
        for (int row = 0; row < kTubeRows; ++row) {
            for (int part = 0; part < kTubeParts; ++part) {
                // Width tells the row and height the part: mTubes[1][3] is 11 x 13. Check compares
                // whole-image source rectangles, so a rectangle taken from the wrong tube shows
                // up.
                mTubes[row][part].mWidth = 10 + row;
                mTubes[row][part].mHeight = 10 + part;
                mApp.mTubeImages[2][row][part] = &mTubes[row][part];
            }
        }
        for (int kind = 0; kind < kTrackPieceKinds; ++kind) {
            mPieces[kind].mWidth = mPieces[kind].mHeight = 24;
            mApp.mTrackPieces[kind] = &mPieces[kind];
        }
    }
    void TearDown() override
    {
        // The layers are members of this fixture, so the app must let go of them before they are
        // destroyed.
        mApp.mTrackLayer1 = mApp.mTrackLayer2 = nullptr;
        DrawTest::TearDown();
    }

    struct Expected {
        Image* mImage;
        float mX;
        float mY;
    };
    static void Check(const std::vector<DrawCall>& calls, const std::vector<Expected>& expected)
    {
        // A wrong count ends only this helper, not the test that called it, but it keeps the loop
        // from indexing past the end of expected.
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].mSource, expected[i].mImage) << i;
            EXPECT_FLOAT_EQ(calls[i].mFX, expected[i].mX) << i;
            EXPECT_FLOAT_EQ(calls[i].mFY, expected[i].mY) << i;
            EXPECT_EQ(calls[i].mSourceRect, Rect(0, 0, expected[i].mImage->mWidth, expected[i].mImage->mHeight));
        }
    }

    RecordingLayer mLayer1;
    RecordingLayer mLayer2;
    MemoryImage mTubes[kTubeRows][kTubeParts];
    MemoryImage mPieces[kTrackPieceKinds];
};

constexpr int H = 0; // horizontal
constexpr int V = 1; // vertical
constexpr int D45 = 2;
constexpr int D135 = 3;

} // namespace

TEST_F(PrerenderTrack, InnerCapsThenSpritesUnderTheChainsThenTubesOverThem)
{
    CGame& game = *mGame;
    // Types 22 to 29 are two per row in the order V, H, D45, D135: the inner caps, parts 1 and 3.
    // Type 21 at the end belongs to another range and draws nothing from this list.
    game.mTrackPoints[3] = { { 10, 20, 22 }, { 10, 20, 23 }, { 10, 20, 24 }, { 10, 20, 25 }, { 10, 20, 26 },
        { 10, 20, 27 }, { 10, 20, 28 }, { 10, 20, 29 }, { 10, 20, 21 } };
    // Pieces land 13 right of and 31 below their point, fractions kept: 100.5 gives 113.5 and
    // 200.25 gives 231.25. Kinds 18 and -1 fall outside the piece images and are skipped.
    game.mTrackPoints[1] = { { 100.5f, 200.25f, 0 }, { 1, 2, 17 }, { 3, 4, 18 }, { 5, 6, -1 } };
    // Here 18 to 21 give part 0 of the four rows, and 22 to 29 give parts 2 and 4; 30 is past the
    // range and draws nothing.
    game.mTrackPoints[2] = { { 10, 20, 18 }, { 10, 20, 19 }, { 10, 20, 20 }, { 10, 20, 21 }, { 10, 20, 22 },
        { 10, 20, 23 }, { 10, 20, 24 }, { 10, 20, 25 }, { 10, 20, 26 }, { 10, 20, 27 }, { 10, 20, 28 },
        { 10, 20, 29 }, { 10, 20, 30 } };
    // A connector list is drawn by every frame, not here.
    game.mTrackPoints[0] = { { 10, 20, 3 } };
    game.PrerenderTrack();
    Check(mLayer1.mCalls,
        {
            { &mTubes[V][1], 5, 33 },
            { &mTubes[V][3], 5, 33 },
            { &mTubes[H][1], 23, 20 },
            { &mTubes[H][3], 23, 20 },
            { &mTubes[D45][1], -3, 25 },
            { &mTubes[D45][3], -3, 25 },
            { &mTubes[D135][1], -3, 7 },
            { &mTubes[D135][3], -3, 7 },
            { &mPieces[0], 113.5f, 231.25f },
            { &mPieces[17], 14, 33 },
        });
    Check(mLayer2.mCalls,
        {
            { &mTubes[V][0], 5, 33 },
            { &mTubes[H][0], 23, 20 },
            { &mTubes[D45][0], -3, 7 },
            { &mTubes[D135][0], -3, 7 },
            { &mTubes[V][2], 5, 33 },
            { &mTubes[V][4], 5, 33 },
            { &mTubes[H][2], 23, 20 },
            { &mTubes[H][4], 23, 20 },
            { &mTubes[D45][2], -3, 25 },
            { &mTubes[D45][4], -3, 25 },
            { &mTubes[D135][2], -3, 7 },
            { &mTubes[D135][4], -3, 7 },
        });
}

TEST_F(PrerenderTrack, MissingImagesAreSkippedAndALevelWithoutTubesLeavesTheUpperImage)
{
    CGame& game = *mGame;
    // With V part 1 gone, type 22 draws nothing while type 23 still draws part 3, so a gap costs
    // just its own point.
    mApp.mTubeImages[2][V][1] = nullptr;
    mApp.mTrackPieces[5] = nullptr;
    game.mTrackPoints[3] = { { 0, 0, 22 }, { 0, 0, 23 } };
    game.mTrackPoints[1] = { { 0, 0, 5 }, { 0, 0, 6 } };
    game.PrerenderTrack();
    Check(mLayer1.mCalls, { { &mTubes[V][3], -5, 13 }, { &mPieces[6], 13, 31 } });
    EXPECT_TRUE(mLayer2.mCalls.empty());
    EXPECT_EQ(mLayer2.mBits, nullptr);

    // Another stage's art is not this stage's.
    mLayer1.mCalls.clear();
    // Tubes were set for stage 2 only. With list 1 emptied too, any blit would have to come from
    // the wrong stage's tubes.
    mApp.mStage = 3;
    game.mTrackPoints[1].clear();
    game.PrerenderTrack();
    EXPECT_TRUE(mLayer1.mCalls.empty());
}
