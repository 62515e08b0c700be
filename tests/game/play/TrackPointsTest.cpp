/*
 * Checks how the markers along a track turn into the sprites that draw it. A test makes a track
 * with Straight(), gives it markers holding a track position, shape code, connector kind,
 * alternate flag and length, and calls Build(). It then reads four lists: connectors in 0, dots
 * and plain pieces in 1, and the outer and inner parts of tubes in 2 and 3. Tubes also record a
 * range of track points in gMarkedStretches. Sprites on the plain track sit 18 pixels left of and
 * above their track point.
 */
#include "PlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kolvi;

namespace {

using Sprite = CGame::TrackPoint;

// A straight track from (0, 100) to the right, one point per 4 pixels, or
// the points given.
TrackData Straight(int points, float dx = 4.0f, float dy = 0.0f, float x0 = 0.0f, float y0 = 100.0f)
{
    TrackData track;
    for (int i = 0; i < points; ++i)
        track.mPoints.push_back({ x0 + dx * static_cast<float>(i), y0 + dy * static_cast<float>(i) });
    return track;
}

class TrackPoints : public KolviTest::PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        gLevelData = LevelData();
        for (int kind = 0; kind < 18; ++kind) {
            mImages[kind].mWidth = 24;
            mImages[kind].mHeight = 24;
            // The app keeps pointers to these images, so a test can resize one after this and the
            // build sees the new size.
            mApp.mTrackPieces[kind] = &mImages[kind];
        }
    }
    void TearDown() override
    {
        gLevelData = LevelData();
        PlayTest::TearDown();
    }

    void Build(const TrackData& track)
    {
        gLevelData.mTracks = { track };
        // One empty entry for the single track, which also drops what an earlier build recorded.
        // The sprite lists are not emptied here.
        gMarkedStretches.assign(1, {});
        mGame->BuildTrackPoints(0);
    }
    const std::vector<Sprite>& List(int n) const { return mGame->mTrackPoints[n]; }

    MemoryImage mImages[18];
};

} // namespace

TEST_F(TrackPoints, DotsEveryOnePointThree)
{
    TrackData track = Straight(200);
    track.mMarkers = { { 10.0f, 0, 3, 0, 0 }, { 23.0f, 9, 4, 0, 0 } };
    Build(track);
    // n = trunc(13 / 1.3) = 10: eleven dots; the connector-only marker adds none.
    const std::vector<Sprite>& dots = List(1);
    ASSERT_EQ(dots.size(), 11u);
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(dots[i].mKind, 0);
        // The steps of 1.3 add up with rounding, so this is compared with a tolerance. The last
        // dot falls on point 23, where the next marker stands.
        EXPECT_NEAR(dots[i].mX, (10.0f + 1.3f * static_cast<float>(i)) * 4.0f - 18.0f, 1e-3f);
        EXPECT_EQ(dots[i].mY, 82.0f);
    }
    ASSERT_EQ(List(0).size(), 2u);
    EXPECT_EQ(List(0)[0].mKind, 3);
    // Point 10 lies at x 40, less 18 gives 22; point 23 gives 92 - 18 = 74.
    EXPECT_EQ(List(0)[0].mX, 22.0f);
    EXPECT_EQ(List(0)[1].mKind, 4);
    EXPECT_EQ(List(0)[1].mX, 74.0f);
    EXPECT_TRUE(List(2).empty());
    EXPECT_TRUE(List(3).empty());
    EXPECT_TRUE(gMarkedStretches[0].empty());
}

TEST_F(TrackPoints, AlternateDotsStopWhereTheTrackEnds)
{
    TrackData track = Straight(30);
    // n = trunc(20 / 1.3) = 15, but the track ends after seven dots.
    track.mMarkers = { { 20.0f, 0, 0, 1, 0 }, { 40.0f, 12, 0, 0, 0 } };
    Build(track);
    const std::vector<Sprite>& dots = List(1);
    // Dot 7 would fall on 20 + 7 * 1.3 = 29.1, past the last point, 29. Dot 6, at 27.8, is the
    // last that fits.
    ASSERT_EQ(dots.size(), 7u);
    for (const Sprite& dot : dots)
        EXPECT_EQ(dot.mKind, 17);
    EXPECT_NEAR(dots[6].mX, 27.8f * 4.0f - 18.0f, 1e-3f);
}

TEST_F(TrackPoints, TheLastMarkerEndsTwoPointsBeforeTheEnd)
{
    // The step is the width less 5, which here equals the 4 pixels between two track points.
    mImages[5].mWidth = 9; // step 4: one piece per point
    TrackData track = Straight(30);
    track.mMarkers = { { 20.0f, 5, 0, 0, 0 } };
    Build(track);
    // From point 20 to point 28: eight steps, nine pieces.
    ASSERT_EQ(List(1).size(), 9u);
    // With no marker after it, the piece run stops at point 30 - 2 = 28.
    EXPECT_EQ(List(1).back().mX, 28.0f * 4.0f - 18.0f);
}

TEST_F(TrackPoints, HorizontalStraightRunsLeftInStepsOfTheImageWidth)
{
    mImages[5].mWidth = 25; // step 20
    TrackData track = Straight(100, -4.0f, 0.0f, 700.0f);
    track.mMarkers = { { 0.0f, 5, 0, 0, 0 }, { 30.0f, 0, 0, 0, 0 } };
    Build(track);
    // From x0 = 682 to x1 = 562: d = 120, n = 6, seven pieces leftwards.
    std::vector<float> xs;
    for (const Sprite& p : List(1)) {
        // The closing marker has shape 0 and adds its own dots to the same list, so the pieces are
        // picked out by kind.
        if (p.mKind == 5)
            xs.push_back(p.mX);
    }
    ASSERT_EQ(xs.size(), 7u);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_EQ(xs[i], 682.0f - 20.0f * static_cast<float>(i));
}

TEST_F(TrackPoints, VerticalStraightDownwardsAndAlternate)
{
    mImages[1].mHeight = 14; // step 10
    TrackData track = Straight(100, 0.0f, 4.0f, 300.0f, 0.0f);
    track.mMarkers = { { 0.0f, 1, 0, 1, 0 }, { 10.0f, 0, 0, 0, 0 } };
    Build(track);
    // y0 = -18, y1 = 22: d = -40, n = 4; y grows by 10.
    std::vector<Sprite> pieces;
    for (const Sprite& p : List(1)) {
        // The alternate flag moves a straight piece's kind up by 8, from 1 to 9.
        if (p.mKind == 9)
            pieces.push_back(p);
    }
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].mY, -18.0f);
    EXPECT_EQ(pieces[4].mY, 22.0f);
    EXPECT_EQ(pieces[4].mX, 282.0f);
}

TEST_F(TrackPoints, StraightsWithoutArtStepByOnePixel)
{
    // Without an image there is no width to step by, so the step falls back to one pixel.
    mApp.mTrackPieces[5] = nullptr;
    mImages[1].mHeight = 3;
    TrackData track = Straight(100);
    track.mMarkers = { { 0.0f, 5, 0, 0, 0 }, { 2.0f, 1, 0, 0, 0 }, { 4.0f, 0, 0, 0, 0 } };
    Build(track);
    // "h": 8 pixels at step 1, nine pieces; "v" on a flat stretch: one.
    int h = 0;
    int v = 0;
    for (const Sprite& p : List(1)) {
        h += p.mKind == 5 ? 1 : 0;
        v += p.mKind == 1 ? 1 : 0;
    }
    EXPECT_EQ(h, 9);
    // The track is level here, so the vertical distance is 0 and only the starting piece is
    // placed.
    EXPECT_EQ(v, 1);
}

TEST_F(TrackPoints, DiagonalInNeitherDirectionStaysOnItsStart)
{
    // Code 2 rises to the right; this track falls to the right.
    TrackData track = Straight(100, 3.0f, 3.0f, 100.0f, 100.0f);
    // For diagonals the number of pieces comes from the marker's length, not from the distance to
    // the next marker.
    track.mMarkers = { { 5.0f, 2, 0, 0, 65 }, { 20.0f, 3, 0, 1, 13 }, { 30.0f, 0, 0, 0, 0 } };
    Build(track);
    std::vector<Sprite> code2;
    std::vector<Sprite> code11;
    for (const Sprite& p : List(1)) {
        if (p.mKind == 2)
            code2.push_back(p);
        if (p.mKind == 11)
            code11.push_back(p);
    }
    ASSERT_EQ(code2.size(), 11u); // n = trunc(65 / 6.5) = 10
    for (const Sprite& p : code2) {
        // Point 5 lies at 115, less 18 gives 97. The full number of pieces is still made, but with
        // no matching direction they all stay there.
        EXPECT_EQ(p.mX, 97.0f);
        EXPECT_EQ(p.mY, 97.0f);
    }
    // 13 / 6.5 = 2 steps make three pieces, and the alternate flag turns code 3 into kind 11.
    EXPECT_EQ(code11.size(), 3u);
}

TEST_F(TrackPoints, DiagonalFallingToTheRightSteps)
{
    TrackData track = Straight(100, 3.0f, 3.0f, 100.0f, 100.0f);
    track.mMarkers = { { 5.0f, 7, 0, 0, 20 }, { 30.0f, 0, 0, 0, 0 } };
    Build(track);
    std::vector<Sprite> pieces;
    for (const Sprite& p : List(1)) {
        if (p.mKind == 7)
            pieces.push_back(p);
    }
    ASSERT_EQ(pieces.size(), 4u); // n = 3
    // 20 / 6.5 is cut to 3 steps, each moving 4.5 pixels on both axes.
    EXPECT_EQ(pieces[3].mX, 97.0f + 13.5f);
    EXPECT_EQ(pieces[3].mY, 97.0f + 13.5f);
}

TEST_F(TrackPoints, HorizontalTubeOfLength88)
{
    TrackData track = Straight(200);
    track.mMarkers = { { 40.0f, 19, 0, 0, 88 }, { 70.0f, 0, 0, 0, 0 } };
    Build(track);
    ASSERT_EQ(gMarkedStretches[0].size(), 1u);
    // The range starts two points before the marker at 40.
    EXPECT_EQ(gMarkedStretches[0][0], std::make_pair(38, 75));
    // x0 = 142, y0 = 82.
    const std::vector<Sprite>& outer = List(2);
    // The order is opening end, three bodies 43 pixels apart, closing end. The far end follows the
    // bodies: 142 + 3 * 43 = 271.
    ASSERT_EQ(outer.size(), 5u);
    EXPECT_EQ(outer[0].mKind, 24);
    EXPECT_EQ(outer[0].mX, 124.0f);
    EXPECT_EQ(outer[0].mY, 70.0f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(outer[i].mKind, 19);
        EXPECT_EQ(outer[i].mX, 142.0f + 43.0f * static_cast<float>(i - 1));
    }
    EXPECT_EQ(outer[4].mKind, 25);
    EXPECT_EQ(outer[4].mX, 142.0f + 129.0f);
    const std::vector<Sprite>& inner = List(3);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0].mX, 110.0f);
    EXPECT_EQ(inner[0].mKind, 24);
    EXPECT_EQ(inner[1].mX, 142.0f + 88.0f + 40.0f);
    EXPECT_EQ(inner[1].mKind, 25);
}

TEST_F(TrackPoints, TubeUnitsRoundAtTheHalf)
{
    struct Case {
        uint32_t mLength;
        size_t mBodies;
    };
    // Unit 46: 69 is 1.5 units, 70 is 1.52, 92 exactly 2.
    for (const Case& c : { Case { 46, 1 }, Case { 69, 1 }, Case { 70, 2 }, Case { 92, 3 }, Case { 10, 1 } }) {
        // The same game serves all the rounds, so sprites from the round before would be counted
        // again.
        mGame->mTrackPoints[2].clear();
        mGame->mTrackPoints[3].clear();
        TrackData track = Straight(200, 0.0f, 4.0f, 300.0f, 0.0f);
        track.mMarkers = { { 20.0f, 18, 0, 0, c.mLength }, { 60.0f, 0, 0, 0, 0 } };
        Build(track);
        size_t bodies = 0;
        for (const Sprite& p : List(2))
            bodies += p.mKind == 18 ? 1 : 0;
        EXPECT_EQ(bodies, c.mBodies) << c.mLength;
        const int32_t n = static_cast<int32_t>(c.mBodies);
        ASSERT_EQ(gMarkedStretches[0].size(), 1u);
        // Here the range starts two points after the marker, unlike the horizontal tube, and each
        // body adds 11 points: one body gives 22 to 38, three give 22 to 60.
        EXPECT_EQ(gMarkedStretches[0][0], std::make_pair(22, 20 + 11 * n + 7));
    }
}

TEST_F(TrackPoints, VerticalTubeDownwardsPositions)
{
    TrackData track = Straight(200, 0.0f, 4.0f, 300.0f, 0.0f);
    track.mMarkers = { { 20.0f, 18, 0, 0, 92 }, { 60.0f, 0, 0, 0, 0 } };
    Build(track);
    // x0 = 282, y0 = 62; n = 3.
    const std::vector<Sprite>& outer = List(2);
    ASSERT_EQ(outer.size(), 5u);
    EXPECT_EQ(outer[0].mY, 64.0f);
    EXPECT_EQ(outer[1].mY, 80.0f);
    // Bodies are 45 pixels apart, so the third lies at 80 + 90 = 170.
    EXPECT_EQ(outer[3].mY, 170.0f);
    EXPECT_EQ(outer[4].mY, 80.0f + 135.0f + 4.0f);
    const std::vector<Sprite>& inner = List(3);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0].mY, 54.0f);
    // The inner end is measured with 138, which is three units of 46, and not with the 45 pixels
    // between bodies.
    EXPECT_EQ(inner[1].mY, 62.0f + 22.0f + 138.0f);
}

TEST_F(TrackPoints, DiagonalTubeUpRight)
{
    TrackData track = Straight(200, 3.0f, -3.0f, 100.0f, 500.0f);
    track.mMarkers = { { 10.0f, 20, 0, 0, 45 }, { 40.0f, 0, 0, 0, 0 } };
    Build(track);
    // n = 1; x0 = 112, y0 = 452; q = (116, 444).
    ASSERT_EQ(gMarkedStretches[0].size(), 1u);
    // The range reaches from 7 points before the marker at 10 to 9 points after it.
    EXPECT_EQ(gMarkedStretches[0][0], std::make_pair(3, 19));
    const std::vector<Sprite>& outer = List(2);
    ASSERT_EQ(outer.size(), 3u);
    EXPECT_EQ(outer[0].mX, 104.0f);
    EXPECT_EQ(outer[0].mY, 459.0f);
    EXPECT_EQ(outer[1].mX, 116.0f + 31.5f + 1.0f);
    EXPECT_EQ(outer[1].mY, 444.0f - 31.5f + 3.0f);
    // Unlike the straight tubes, both ends are stored first and the body comes last.
    EXPECT_EQ(outer[2].mKind, 20);
    EXPECT_EQ(outer[2].mX, 116.0f);
    EXPECT_EQ(outer[2].mY, 444.0f);
}

TEST_F(TrackPoints, UnknownShapesAndTubesAgainstTheirDirectionAddNothing)
{
    TrackData track = Straight(100);
    track.mMarkers
        = { { 0.0f, 22, 0, 0, 40 }, { 5.0f, -1, 1, 0, 40 }, { 10.0f, 21, 2, 0, 40 }, { 20.0f, 12, 9, 0, 0 } };
    Build(track);
    // Each marker still gets its connector, including the one of kind 0, even when its shape draws
    // nothing.
    EXPECT_EQ(List(0).size(), 4u);
    EXPECT_EQ(List(0)[3].mKind, 9);
    EXPECT_TRUE(List(1).empty());
    EXPECT_TRUE(List(2).empty());
    EXPECT_TRUE(List(3).empty());
    // A tube that is not drawn must not mark its stretch of track either.
    EXPECT_TRUE(gMarkedStretches[0].empty());
}
