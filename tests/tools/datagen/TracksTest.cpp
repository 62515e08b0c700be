#include "framework/util/Random.h"
#include "tools/datagen/Tracks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kolvi;
using namespace Kolvi::Datagen;

namespace {

constexpr double kPi = 3.14159265358979323846;

float Gap(const TrackPoint& a, const TrackPoint& b)
{
    return std::hypot(a.mX - b.mX, a.mY - b.mY);
}

// A straight track entering from the left at height y.
std::vector<TrackPoint> Across(float y, int points)
{
    std::vector<TrackPoint> track;
    for (int i = 0; i < points; ++i)
        track.push_back({ -20.0f + i * 4.0f, y });
    return track;
}

// Entering at height y, across the box, round and half the way back.
std::vector<TrackPoint> Line(float y)
{
    PathBuilder path(-30, y, 0);
    path.Straight(720);
    path.Turn(30, kPi);
    path.Straight(400);
    return path.Resample();
}

} // namespace

TEST(PathBuilder, PutsAPointEvery4PixelsOfPathAndKeepsStraightsOnTheAxes)
{
    PathBuilder path(-30, 100, 0);
    path.Straight(200);
    path.Turn(40, kPi / 2);
    path.Straight(120);
    const std::vector<TrackPoint> points = path.Resample();
    ASSERT_GT(points.size(), 80u);
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(Gap(points[i], points[i - 1]), 4.0f, 0.01f) << i;
    // After the quarter turn the track runs straight down: one x.
    const float x = points.back().mX;
    for (size_t i = points.size() - 25; i < points.size(); ++i)
        EXPECT_EQ(points[i].mX, x) << i;
    // The eased ends make the turn a little wider than its radius.
    EXPECT_GT(x, 170.0f + 40.0f);
    EXPECT_LT(x, 170.0f + 40.0f + 20.0f);
    ASSERT_EQ(path.Straights().size(), 2u);
    EXPECT_DOUBLE_EQ(path.Straights()[1].mHeading, kPi / 2);
}

// An inward spiral whose radius shrinks by pitch per radian keeps its arms
// 2 pi x pitch apart.
TEST(PathBuilder, SpiralArmsKeepOneDistance)
{
    PathBuilder path(400, 60, 0);
    path.Spiral(200, 60, 8, 1);
    const std::vector<TrackPoint> points = path.Resample();
    // Going round once, the track comes back 2 pi x 8 = 50 pixels further in.
    float nearest = 1e9f;
    for (size_t i = 0; i + 120 < points.size(); i += 37)
        for (size_t j = i + 60; j < points.size(); ++j)
            nearest = std::min(nearest, Gap(points[i], points[j]));
    EXPECT_NEAR(nearest, 50.3f, 3.0f);
}

TEST(TrackRules, EveryDesignMakesValidTracksForManyDraws)
{
    for (Design design : { Design::MEANDER, Design::SPIRAL, Design::TWIN_SPIRALS, Design::SQUARE_SPIRAL, Design::LANES,
             Design::OCTAGON_SPIRAL, Design::TWIN_MEANDERS })
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            MersenneTwister random;
            random.Seed(seed);
            std::vector<std::vector<TrackPoint>> points;
            for (const TrackShape& shape : MakeTracks(design, random))
                points.push_back(shape.mPoints);
            EXPECT_EQ(TracksProblem(points), "") << DesignName(design) << " " << seed;
        }
}

TEST(TrackRules, EachBrokenRuleIsNamed)
{
    EXPECT_EQ(TracksProblem({ Line(100) }), "");
    struct Case {
        const char* mName;
        std::vector<std::vector<TrackPoint>> mTracks;
        const char* mMessage;
    };
    std::vector<TrackPoint> inside = Line(100);
    for (TrackPoint& p : inside)
        p.mX += 60; // starts inside the left edge
    std::vector<TrackPoint> low = Line(100);
    for (TrackPoint& p : low)
        p.mY += 400; // below the box
    std::vector<TrackPoint> uneven = Line(100);
    uneven[50].mX += 1.0f;
    const Case cases[] = {
        { "close tracks", { Line(100), Line(130) }, "comes within 40 px" },
        { "inside", { inside }, "does not enter from outside" },
        { "low", { low }, "leaves the play area" },
        { "uneven", { uneven }, "not 4 px apart" },
        { "short", { Across(100, 40) }, "points, not 250 to 900" },
        { "none", {}, "no track" },
    };
    for (const Case& c : cases)
        EXPECT_NE(TracksProblem(c.mTracks).find(c.mMessage), std::string::npos) << c.mName << ": " << TracksProblem(c.mTracks);
}

// Every mirroring keeps the box on itself: x to 800 - x, y to 520 - y.
TEST(TrackRules, MirroringKeepsTheBoxOnScreen)
{
    for (int mode = 0; mode <= 3; ++mode)
        for (const TrackPoint& corner : { TrackPoint { 30, 40 }, TrackPoint { 770, 480 } }) {
            const TrackPoint m = Mirrored(corner, mode);
            EXPECT_TRUE(m.mX >= kTrackLeft && m.mX <= kTrackRight && m.mY >= kTrackTop && m.mY <= kTrackBottom) << mode;
        }
    EXPECT_EQ(Mirrored({ 100, 200 }, 3).mX, 700.0f);
    EXPECT_EQ(Mirrored({ 100, 200 }, 3).mY, 320.0f);
}
