/*
 * Checks the arithmetic of tracks, where a piece's position is a fractional index into a list of
 * points. Small tracks and pieces are built by helpers so the expected values can be worked out by
 * hand. A step adds the speed to the position, interpolates between two neighbouring points and
 * stores the result 18 pixels up and left; with no usable segment it returns false and parks the
 * piece at -100, -100. The other queries judge speed, distance and closeness to the end from the
 * position.
 */
#include "CountingAllocator.h"

#include "game/foundation/LevelData.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Kolvi;

namespace {

TrackData Track(std::initializer_list<TrackPoint> points, float speed = 0.5f)
{
    TrackData track;
    track.mPoints = points;
    // The count is kept apart from the vector, so it has to be set again whenever points are
    // added.
    track.mPointCount = static_cast<uint32_t>(track.mPoints.size());
    track.mSpeed = speed;
    return track;
}

TrackData StraightTrack(int points, float speed = 0.5f)
{
    TrackData track = Track({}, speed);
    // Points lie 4 pixels apart, the same scale that PixelsToPoints and TrackDistance use.
    for (int i = 0; i < points; ++i)
        track.mPoints.push_back({ 4.0f * static_cast<float>(i), 100.0f });
    track.mPointCount = static_cast<uint32_t>(points);
    return track;
}

TrackPiece At(float position, float speed = 0.0f)
{
    TrackPiece piece;
    piece.mTrackPos = position;
    piece.mSpeed = speed;
    return piece;
}

} // namespace

TEST(TrackGeometry, AStepOfNothingLandsOnTheFirstPoint)
{
    const TrackData track = Track({ { 110.0f, 220.0f }, { 114.0f, 223.0f }, { 118.0f, 226.0f } });
    TrackPiece piece = At(0.0f);
    EXPECT_TRUE(track.StepPiece(piece));
    EXPECT_EQ(piece.mX, 92.0f);
    EXPECT_EQ(piece.mY, 202.0f);
    EXPECT_EQ(piece.mTrackPos, 0.0f);
}

TEST(TrackGeometry, StepsInterpolateBetweenNeighbours)
{
    const TrackData track = Track({ { 0.0f, 0.0f }, { 4.0f, 8.0f }, { 12.0f, 8.0f } });
    TrackPiece piece = At(1.0f, 0.25f);
    EXPECT_TRUE(track.StepPiece(piece));
    EXPECT_EQ(piece.mTrackPos, 1.25f);
    // Position 1.25 is a quarter of the way from point 1 to point 2, so x is 4 + 8 * 0.25 = 6
    // before the 18 pixel shift.
    EXPECT_EQ(piece.mX, (12.0f - 4.0f) * 0.25f + 4.0f - 18.0f);
    EXPECT_EQ(piece.mY, 8.0f - 18.0f);
}

TEST(TrackGeometry, TheLastPointIsOffTheTrack)
{
    const TrackData track = StraightTrack(5);
    // 3.5 + 0.5 = 4 is the last index of five points, which has no following neighbour to
    // interpolate towards.
    TrackPiece piece = At(3.5f, 0.5f);
    EXPECT_FALSE(track.StepPiece(piece));
    EXPECT_EQ(piece.mX, -100.0f);
    EXPECT_EQ(piece.mY, -100.0f);
    EXPECT_EQ(piece.mTrackPos, 4.0f);
    piece.mSpeed = -0.25f;
    EXPECT_TRUE(track.StepPiece(piece)) << "a piece off the track moves on by its speed";
    EXPECT_EQ(piece.mTrackPos, 3.75f);
}

TEST(TrackGeometry, PositionsBeforeTheStartExtendTheFirstSegment)
{
    const TrackData track = Track({ { 100.0f, 200.0f }, { 104.0f, 196.0f }, { 108.0f, 192.0f } });
    // Half a segment before the start, the first segment is run backwards: x is 100 - 2 = 98 and y
    // is 200 + 2 = 202. At -1 the piece is off the track.
    TrackPiece piece = At(0.0f, -0.5f);
    EXPECT_TRUE(track.StepPiece(piece));
    EXPECT_EQ(piece.mTrackPos, -0.5f);
    EXPECT_EQ(piece.mX, 98.0f - 18.0f);
    EXPECT_EQ(piece.mY, 202.0f - 18.0f);

    TrackPiece gone = At(0.0f, -1.0f);
    EXPECT_FALSE(track.StepPiece(gone));
    EXPECT_EQ(gone.mTrackPos, -1.0f);
    EXPECT_EQ(gone.mX, -100.0f);
    TrackPiece further = At(-3.0f, -0.5f);
    EXPECT_FALSE(track.StepPiece(further));
}

TEST(TrackGeometry, ShortTracksAndWildPositionsReadNoPointOutside)
{
    // Several of these cannot be converted to a 32-bit int, which C++ leaves undefined, so the
    // range has to be checked before the cast. 2147483520 is the largest float that still fits.
    const float wild[] = { 0.0f, 0.5f, -0.5f, 1.0f, 3.0e9f, -3.0e9f, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 2147483520.0f,
        2147483648.0f };
    for (int points = 0; points <= 2; ++points) {
        const TrackData track = StraightTrack(points);
        for (float position : wild) {
            SCOPED_TRACE(testing::Message() << points << " points, position " << position);
            TrackPiece piece = At(position);
            const bool on = track.StepPiece(piece);
            // Two points make one segment, so of these positions just -0.5, 0 and 0.5 are on it; 1
            // is already the last point.
            EXPECT_EQ(on, points == 2 && (position == 0.0f || position == 0.5f || position == -0.5f));
            if (!on) {
                EXPECT_EQ(piece.mX, -100.0f);
            }
            const float speed = track.SpeedAt(piece);
            // Without points there is no length to measure progress against, so the track's own
            // speed is returned.
            if (points == 0) {
                EXPECT_EQ(speed, track.mSpeed);
            }
        }
    }
}

TEST(TrackGeometry, IsAtEndHoldsWhenTheNextPositionReachesThePointCount)
{
    const TrackData track = StraightTrack(10);
    EXPECT_TRUE(track.IsAtEnd(At(9.5f, 0.5f)));
    EXPECT_TRUE(track.IsAtEnd(At(10.0f, 0.0f)));
    EXPECT_FALSE(track.IsAtEnd(At(9.5f, 0.25f)));
    // The speed counts too: 11 - 2 = 9 is below the count of 10, although the piece itself is
    // beyond it.
    EXPECT_FALSE(track.IsAtEnd(At(11.0f, -2.0f)));
}

TEST(TrackGeometry, TheSpeedFallsFromTheStartToTheEnd)
{
    const TrackData track = StraightTrack(100, 0.5f);
    EXPECT_EQ(track.SpeedAt(At(0.0f)), 0.5f);
    EXPECT_EQ(track.SpeedAt(At(-0.001f)), 0.5f);
    EXPECT_EQ(track.SpeedAt(At(-50.0f)), 0.5f);
    EXPECT_EQ(track.SpeedAt(At(100.0f)), 0.01f);
    // A quarter of the way along, the speed is 0.5 - 0.49 * 0.25 = 0.3775. The exact comparison
    // needs the same double arithmetic, rounded to float at the end.
    EXPECT_EQ(track.SpeedAt(At(25.0f)), static_cast<float>(0.5 - (0.5 - 0.01) * 0.25));
    EXPECT_EQ(track.SpeedAt(At(30.0f)), static_cast<float>(0.5 - (0.5 - 0.01) * static_cast<double>(0.3f)));
    const TrackData slow = StraightTrack(800, 0.07f);
    EXPECT_EQ(slow.SpeedAt(At(800.0f)), 0.01f);
    EXPECT_LT(track.SpeedAt(At(150.0f)), 0.01f) << "beyond the end it keeps falling";
}

TEST(TrackGeometry, PixelsBecomePointsByAnArithmeticShift)
{
    EXPECT_EQ(TrackData::PixelsToPoints(36), 9);
    EXPECT_EQ(TrackData::PixelsToPoints(35), 8);
    EXPECT_EQ(TrackData::PixelsToPoints(-1), -1);
    EXPECT_EQ(TrackData::PixelsToPoints(-4), -1);
    // Shifting rounds towards minus infinity, so -5 pixels give -2 points where a division by 4
    // would give -1.
    EXPECT_EQ(TrackData::PixelsToPoints(-5), -2);
}

TEST(TrackGeometry, DistancesAreSignedPixels)
{
    const std::pair<float, float> pairs[]
        = { { 1.0f, 3.5f }, { 10.0f, -2.25f }, { 0.1f, 0.3f }, { 5.0f, 5.0f } };
    for (const auto& [a, b] : pairs) {
        const float forward = TrackDistance(At(a), At(b));
        EXPECT_EQ(forward, (b - a) * 4.0f);
        EXPECT_EQ(forward, -TrackDistance(At(b), At(a)));
    }
    EXPECT_EQ(TrackDistance(At(1.0f), At(3.5f)), 10.0f);
}

TEST(TrackGeometry, ThresholdsAreStrict)
{
    TrackData track = StraightTrack(130);
    track.mFirstMark = 20.0f;
    track.mSecondMark = 40.0f;
    EXPECT_FALSE(track.IsPastFirstMark(At(20.0f)));
    EXPECT_TRUE(track.IsPastFirstMark(At(20.5f)));
    EXPECT_FALSE(track.IsPastSecondMark(At(40.0f)));
    EXPECT_TRUE(track.IsPastSecondMark(At(40.01f)));
    // 130 / 1.3f in double is just above 100.
    const double limit = 130.0 / static_cast<double>(1.3f);
    EXPECT_GT(limit, 100.0);
    EXPECT_FALSE(track.IsBeyondFraction(At(100.0f)));
    EXPECT_TRUE(track.IsBeyondFraction(At(100.001f)));
    // With 130 points the last 100 count as near the end, so the limit is 30 and is itself
    // excluded.
    EXPECT_FALSE(track.IsNearEnd(At(30.0f)));
    EXPECT_TRUE(track.IsNearEnd(At(30.5f)));
}

TEST(TrackGeometry, IsNearEndNeverHoldsOnAShortTrack)
{
    const TrackData track = StraightTrack(99);
    for (float position = -200.0f; position <= 1000.0f; position += 0.5f)
        ASSERT_FALSE(track.IsNearEnd(At(position))) << position;
    EXPECT_FALSE(track.IsNearEnd(At(1.0e9f)));
    // At 100 points the limit is 0, so position 0.5 already passes; one point fewer and no
    // position does.
    EXPECT_TRUE(StraightTrack(100).IsNearEnd(At(0.5f)));
}

TEST(TrackGeometry, StepAndSpeedAllocateNothing)
{
    const TrackData track = StraightTrack(800, 0.3f);
    TrackPiece piece = At(-5.0f, 0.7f);
    float total = 0.0f;
    int allocations = 0;
    {
        // The count is copied out and the counter destroyed before the checks, so allocations made
        // by the test macros are not included.
        KolviTest::CountAllocations counter;
        for (int i = 0; i < 2000; ++i) {
            track.StepPiece(piece);
            total += track.SpeedAt(piece);
            // At 0.7 a step the track takes about 1150 steps, so the loop restarts the piece once
            // and covers both the stretch before the start and the end.
            if (track.IsAtEnd(piece))
                piece.mTrackPos = -5.0f;
        }
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(total, 0.0f);

    // A count of zero means something only if the counter notices a real allocation, which this
    // one provides.
    KolviTest::CountAllocations counter;
    auto probe = std::make_unique<std::vector<int>>(3);
    EXPECT_GE(counter.Count(), 1) << "the counter sees allocations";
}

TEST(TrackGeometry, APieceOfTheGameWithTheSameFieldsPlugsIn)
{
    // This struct is unrelated to TrackPiece. StepPiece accepts it because the field names match,
    // and it leaves the other fields alone.
    struct GamePiece {
        int mColor = 3;
        float mX = 0, mY = 0;
        float mTrackPos = 1.0f;
        float mSpeed = 0.5f;
        bool mBonus = false;
    };
    const TrackData track = StraightTrack(4);
    GamePiece piece;
    EXPECT_TRUE(track.StepPiece(piece));
    EXPECT_EQ(piece.mX, 6.0f - 18.0f);
    EXPECT_EQ(piece.mColor, 3);
}
