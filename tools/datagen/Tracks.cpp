/*
 * Builds the tracks of the levels as points at equal steps along a curve, and rejects those that
 * break the rules. MakeTracks has Attempt draw the numbers for a design and turn them into shapes
 * through PathBuilder, and TracksProblem judges the result; a refused attempt is drawn again with
 * the next numbers. PathBuilder integrates heading and curvature in fine steps and resamples the
 * curve at the end. The y axis points down, so a positive angle turns clockwise on the screen. The
 * same random state gives the same tracks only while the number and order of the draws stay as
 * they are.
 */
#include "tools/datagen/Tracks.h"

#include "framework/util/Random.h"
#include "tools/datagen/DataSet.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Kolvi::Datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDenseStep = 0.25; // pixels per integration step

// cos and sin, exact on the multiples of 45 degrees so that straights along
// the axes keep one x or one y.
void Direction(double heading, double& dx, double& dy)
{
    dx = std::cos(heading);
    dy = std::sin(heading);
    for (double* v : { &dx, &dy }) {
        // The cosine of a right angle comes out near 6e-17, not 0, and would otherwise creep into
        // every step of a straight.
        for (double exact : { 0.0, 1.0, -1.0, std::sqrt(0.5), -std::sqrt(0.5) })
            if (std::fabs(*v - exact) < 1e-9)
                *v = exact;
    }
}

double Uniform(MersenneTwister& random, double low, double high)
{
    return low + (high - low) * (random.Next() / 2147483647.0);
}

} // namespace

PathBuilder::PathBuilder(double x, double y, double heading)
    : mX(x)
    , mY(y)
    , mHeading(heading)
    , mPathX { x }
    , mPathY { y }
    , mLength { 0.0 }
{
}

void PathBuilder::Advance(double length, double k0, double k1)
{
    if (length <= 0)
        return;
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kDenseStep)));
    const double ds = length / steps;
    for (int i = 0; i < steps; ++i) {
        const double k = k0 + (k1 - k0) * (i + 0.5) / steps;
        double dx, dy;
        Direction(mHeading + k * ds * 0.5, dx, dy);
        mX += dx * ds;
        mY += dy * ds;
        mHeading += k * ds;
        mPathX.push_back(mX);
        mPathY.push_back(mY);
        mLength.push_back(mLength.back() + ds);
    }
}

void PathBuilder::Straight(double length)
{
    mStraights.push_back({ Length(), Length() + length, mHeading });
    Advance(length, 0, 0);
}

void PathBuilder::Turn(double radius, double angle)
{
    // Kept to set the heading at the end: the sum of many small steps carries rounding, which
    // would build up from turn to turn.
    const double exact = mHeading + angle;
    const double k = (angle < 0 ? -1.0 : 1.0) / radius;
    const double arc = std::fabs(angle) * radius;
    // The two ramps add ease pixels to the arc but no angle. Half a turn at radius 50 has an arc
    // of 157 px: the middle 137 px turn 137 / 50, each 20 px ramp 10 / 50, together 157 / 50, or
    // pi. The cap at half the arc keeps the middle from going negative in a short turn. The easing
    // leaves the ends of a half turn slightly more than two radii apart.
    const double ease = std::min(20.0, arc / 2);
    // The eased ends turn half as much as an arc of their length.
    Advance(ease, 0, k);
    Advance(arc - ease, k, k);
    Advance(ease, k, 0);
    mHeading = exact;
}

// The radius shrinks by pitch for each radian turned, so neighbouring windings lie 2 pi times
// pitch apart, about 50 px for a pitch of 8. pitch has to be positive, or the radius would never
// come down to minRadius. The ramp at the start turns half as much as an arc of its length, which
// is where turned begins.
void PathBuilder::Spiral(double radius, double minRadius, double pitch, int direction)
{
    const double ease = 30.0;
    Advance(ease, 0, direction / radius);
    double turned = ease / (2 * radius);
    for (;;) {
        const double r = radius - pitch * turned;
        if (r <= minRadius)
            break;
        Advance(0.5, direction / r, direction / r);
        turned += 0.5 / r;
    }
}

std::vector<TrackPoint> PathBuilder::Resample() const
{
    std::vector<TrackPoint> points;
    size_t segment = 0;
    // s only grows, so segment only moves forward and one pass over the dense points is enough.
    // The bound leaves segment + 1 valid at the end, given that the path has been advanced at
    // least once. A rest shorter than kPointStep is dropped, so the last point may lie a little
    // before the end of the path.
    for (double s = 0; s <= Length(); s += kPointStep) {
        while (segment + 2 < mLength.size() && mLength[segment + 1] < s)
            ++segment;
        const double span = mLength[segment + 1] - mLength[segment];
        const double t = span > 0 ? std::clamp((s - mLength[segment]) / span, 0.0, 1.0) : 0.0;
        points.push_back({ static_cast<float>(mPathX[segment] + (mPathX[segment + 1] - mPathX[segment]) * t),
            static_cast<float>(mPathY[segment] + (mPathY[segment + 1] - mPathY[segment]) * t) });
    }
    return points;
}

// Mode 1 flips left to right, 2 top to bottom, 3 both; other modes return the point as it is. The
// vertical flip is about the middle of the screen's height less 80, and applying a mode twice
// gives the point back.
TrackPoint Mirrored(const TrackPoint& p, int mode)
{
    TrackPoint m = p;
    if (mode == 1 || mode == 3)
        m.mX = static_cast<float>(kScreenWidth) - p.mX;
    if (mode == 2 || mode == 3)
        m.mY = static_cast<float>(kScreenHeight - 80) - p.mY;
    return m;
}

size_t EntryIndex(const std::vector<TrackPoint>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].mX >= kTrackLeft && points[i].mX <= kTrackRight)
            return i;
    return points.size();
}

namespace {

bool InBox(const TrackPoint& p)
{
    return p.mX >= kTrackLeft && p.mX <= kTrackRight && p.mY >= kTrackTop && p.mY <= kTrackBottom;
}

// Points of far-apart parts closer than the clearance, found through a grid
// of clearance-sized cells.
std::string ClearanceProblem(const std::vector<std::vector<TrackPoint>>& tracks)
{
    // With cells as wide as the clearance, any point that is too close lies in the same cell or
    // one of its eight neighbours, so nine look-ups per point replace a comparison with every
    // other point.
    const float cell = kTrackClearance;
    std::unordered_map<int64_t, std::vector<std::pair<int, int>>> grid;
    auto key = [cell](float x, float y) {
        // The column fills the upper 32 bits and the row the lower; adding 1000 keeps rows a
        // little above the screen positive, as the sign bits of a negative one would run into the
        // column.
        return (static_cast<int64_t>(std::floor(x / cell)) << 32) ^ static_cast<int64_t>(std::floor(y / cell) + 1000);
    };
    for (int t = 0; t < static_cast<int>(tracks.size()); ++t)
        for (int i = 0; i < static_cast<int>(tracks[t].size()); ++i)
            grid[key(tracks[t][i].mX, tracks[t][i].mY)].push_back({ t, i });
    // Within one track, parts this many points apart along it must keep the
    // clearance (64 pixels of path).
    const int nearAlong = 16;
    for (int t = 0; t < static_cast<int>(tracks.size()); ++t)
        for (int i = 0; i < static_cast<int>(tracks[t].size()); ++i) {
            const TrackPoint& p = tracks[t][i];
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const auto found = grid.find(key(p.mX + dx * cell, p.mY + dy * cell));
                    if (found == grid.end())
                        continue;
                    for (const auto& [u, j] : found->second) {
                        if (u == t && std::abs(i - j) <= nearAlong)
                            continue;
                        const TrackPoint& q = tracks[u][j];
                        if (std::hypot(p.mX - q.mX, p.mY - q.mY) < kTrackClearance)
                            return "track " + std::to_string(t) + " point " + std::to_string(i) + " comes within "
                                + std::to_string(static_cast<int>(kTrackClearance)) + " px of track "
                                + std::to_string(u) + " point " + std::to_string(j);
                    }
                }
        }
    return std::string();
}

} // namespace

std::string TracksProblem(const std::vector<std::vector<TrackPoint>>& tracks)
{
    if (tracks.empty())
        return "no track";
    for (size_t t = 0; t < tracks.size(); ++t) {
        const std::vector<TrackPoint>& points = tracks[t];
        const std::string name = "track " + std::to_string(t) + ": ";
        if (points.size() < static_cast<size_t>(kMinTrackPoints) || points.size() > static_cast<size_t>(kMaxTrackPoints))
            return name + std::to_string(points.size()) + " points, not 250 to 900";
        for (size_t i = 1; i < points.size(); ++i) {
            const float d = std::hypot(points[i].mX - points[i - 1].mX, points[i].mY - points[i - 1].mY);
            // Points lie 4 px apart along the curve, so in a bend the straight distance is a
            // little shorter; the tolerance allows for it.
            if (std::fabs(d - kPointStep) > 0.1f)
                return name + "points " + std::to_string(i - 1) + " and " + std::to_string(i) + " are not 4 px apart";
        }
        if (points[0].mX >= 0 && points[0].mX <= kScreenWidth)
            return name + "it does not enter from outside the left or right edge";
        const size_t entry = EntryIndex(points);
        if (entry == points.size())
            return name + "it never enters the play area";
        for (size_t i = 0; i < points.size(); ++i) {
            const TrackPoint& p = points[i];
            // Before the entry only y is tested, as x is still outside by definition; from the
            // entry on the track may not leave the box again.
            if (i < entry ? (p.mY < kTrackTop || p.mY > kTrackBottom) : !InBox(p))
                return name + "point " + std::to_string(i) + " leaves the play area";
        }
        // The eye marker's picture reaches 70 px left of and 60 px above the
        // end, 60 right and 30 below, in every mirroring.
        const TrackPoint& end = points.back();
        // The limits are even about the middle: 75 and 725 add up to 800, 65 and 455 to 520, so an
        // end keeps its verdict when flipped about those spans.
        if (end.mX < 75 || end.mX > 725 || end.mY < 65 || end.mY > 455)
            return name + "the end leaves no room for the eye marker";
    }
    return ClearanceProblem(tracks);
}

bool IsClearOf(const std::vector<std::vector<TrackPoint>>& tracks, float x, float y, float distance)
{
    for (const std::vector<TrackPoint>& points : tracks)
        for (const TrackPoint& p : points)
            if (std::hypot(p.mX - x, p.mY - y) < distance)
                return false;
    return true;
}

namespace {

TrackShape Shape(const PathBuilder& path)
{
    return { path.Resample(), path.Straights() };
}

// The same shape mirrored left to right.
TrackShape MirrorX(const TrackShape& shape)
{
    TrackShape m;
    for (const TrackPoint& p : shape.mPoints)
        m.mPoints.push_back(Mirrored(p, 1));
    for (Straight s : shape.mStraights) {
        s.mHeading = kPi - s.mHeading;
        m.mStraights.push_back(s);
    }
    return m;
}

// Lanes joined by U-turns, entering from the left at the first lane's y;
// the last lane ends at endX.
TrackShape Meander(const std::vector<double>& lanes, double left, double right, double endX)
{
    PathBuilder path(-30, lanes[0], 0);
    for (size_t k = 0; k < lanes.size(); ++k) {
        const bool rightwards = k % 2 == 0;
        const double from = k == 0 ? -30.0 : rightwards ? left : right;
        if (k + 1 == lanes.size()) {
            path.Straight(std::fabs(endX - from));
            break;
        }
        // Clockwise when the next lane lies below and the track runs right.
        const double step = lanes[k + 1] - lanes[k];
        const double to = rightwards ? right : left;
        path.Straight(std::fabs(to - from));
        // Running right towards a lower lane, or left towards a higher one, is a clockwise turn;
        // the other two cases turn the other way. The radius is half the gap between lanes, and
        // the bend reaches beyond left or right by somewhat more than that.
        path.Turn(std::fabs(step) / 2, (rightwards == (step > 0)) ? kPi : -kPi);
    }
    return Shape(path);
}

TrackShape RoundSpiral(double entryY, double centreX, double radius, double minRadius, double pitch)
{
    PathBuilder path(-30, entryY, 0);
    path.Straight(centreX + 30);
    path.Spiral(radius, minRadius, pitch, 1);
    return Shape(path);
}

// A rectangular (or, with diagonal corners, octagonal) spiral going
// clockwise and inward from the top edge until the budget of path is used.
TrackShape BoxSpiral(double top, double left, double right, double bottom, double radius, double gap, double diagonal,
    double budget)
{
    PathBuilder path(-30, top, 0);
    // The sides run right, down, left, up; each pair of sides closes in by gap.
    double edges[4] = { right, bottom, left, top + gap };
    // A corner reaches this far along the side it ends (and along the next).
    const double cut = radius + diagonal / std::sqrt(2.0);
    double position = -30; // along the current side's axis
    for (int side = 0;; ++side) {
        const int direction = side % 4;
        const double target = edges[direction];
        const double length = std::fabs(target - position) - cut;
        if (length < 40 || path.Length() + length > budget) {
            path.Straight(std::max(20.0, std::min(length, budget - path.Length())));
            break;
        }
        path.Straight(length);
        if (diagonal > 0) {
            path.Turn(radius, kPi / 4);
            path.Straight(diagonal);
            path.Turn(radius, kPi / 4);
        } else {
            path.Turn(radius, kPi / 2);
        }
        // The next side starts where this one ended, on the other axis.
        position = direction % 2 == 0 ? path.Y() : path.X();
        // Only the side just run closes in, so it lies one gap further inside on the next round:
        // right and bottom shrink, left and top grow.
        edges[direction] += direction == 0 || direction == 1 ? -gap : gap;
    }
    return Shape(path);
}

std::vector<TrackShape> Attempt(Design design, MersenneTwister& r)
{
    switch (design) {
    case Design::MEANDER: {
        const int lanes = 4 + r.Next() % 2;
        const double top = Uniform(r, 52, 70);
        // The cap holds the lowest lane at y 465 or above: five lanes from 60 are at most 101.25
        // px apart.
        const double gap = std::min(Uniform(r, 92, 108), (465 - top) / (lanes - 1));
        std::vector<double> ys;
        for (int k = 0; k < lanes; ++k)
            ys.push_back(top + k * gap);
        // One draw a statement: the order of the draws must not depend on
        // the compiler's order of evaluating arguments (the last one first).
        const double d3 = Uniform(r, 260, 540);
        const double d2 = Uniform(r, 680, 705);
        const double d1 = Uniform(r, 95, 130);
        return { Meander(ys, d1, d2, d3) };
    }
    case Design::SPIRAL: {
        const double radius = Uniform(r, 175, 198);
        const double top = Uniform(r, 52, 470 - 2 * radius);
        const double turns = Uniform(r, 7.4, 8.6);
        const double d4 = Uniform(r, 55, 75);
        const double d2 = Uniform(r, 340, 460);
        return { RoundSpiral(top, d2, radius, d4, turns) };
    }
    case Design::TWIN_SPIRALS: {
        const double radius = Uniform(r, 140, 158);
        const double l5 = Uniform(r, 7.2, 8.2);
        const double l4 = Uniform(r, 50, 62);
        const double l2 = Uniform(r, 205, 225);
        const double l1 = Uniform(r, 60, 100);
        TrackShape left = RoundSpiral(l1, l2, radius, l4, l5);
        const double r5 = Uniform(r, 7.2, 8.2);
        const double r4 = Uniform(r, 50, 62);
        const double r3 = Uniform(r, 140, 158);
        const double r2 = Uniform(r, 205, 225);
        const double r1 = Uniform(r, 60, 100);
        TrackShape right = MirrorX(RoundSpiral(r1, r2, r3, r4, r5));
        return { left, right };
    }
    case Design::SQUARE_SPIRAL: {
        const double a8 = Uniform(r, 2600, 3400);
        const double a6 = Uniform(r, 54, 62);
        const double a5 = Uniform(r, 26, 32);
        const double a4 = Uniform(r, 450, 468);
        const double a3 = Uniform(r, 700, 735);
        const double a2 = Uniform(r, 60, 90);
        const double a1 = Uniform(r, 55, 75);
        return { BoxSpiral(a1, a2, a3, a4, a5, a6, 0, a8) };
    }
    case Design::OCTAGON_SPIRAL: {
        const double a8 = Uniform(r, 2400, 3400);
        const double a7 = Uniform(r, 118, 136);
        const double a6 = Uniform(r, 66, 76);
        const double a5 = Uniform(r, 28, 34);
        const double a4 = Uniform(r, 450, 468);
        const double a3 = Uniform(r, 700, 735);
        const double a2 = Uniform(r, 60, 90);
        const double a1 = Uniform(r, 55, 75);
        return { BoxSpiral(a1, a2, a3, a4, a5, a6, a7, a8) };
    }
    case Design::LANES: {
        std::vector<TrackShape> tracks;
        for (int k = 0; k < 3; ++k) {
            const double y = 65 + k * 140 + Uniform(r, 0, 2);
            // Entering on the lower lane and ending on the upper one, the
            // eye marker's picture stays clear of the track.
            const double d4 = Uniform(r, 130, 200);
            const double d3 = Uniform(r, 690, 705);
            const double rise = 2 * Uniform(r, 24, 24.5);
            // With two lanes Meander never uses its left limit, hence the 0. The middle track is
            // mirrored below and enters from the right.
            TrackShape lane = Meander({ y + rise, y }, 0, d3, d4);
            tracks.push_back(k % 2 == 0 ? lane : MirrorX(lane));
        }
        return tracks;
    }
    case Design::TWIN_MEANDERS: {
        const double gap = Uniform(r, 62, 72);
        const double top = Uniform(r, 52, 64);
        const double u4 = Uniform(r, 330, 470);
        const double u3 = Uniform(r, 685, 705);
        const double u2 = Uniform(r, 90, 120);
        TrackShape upper = Meander({ top, top + gap, top + 2 * gap }, u2, u3, u4);
        const double bottom = Uniform(r, 455, 468);
        // Built downwards and flipped: the lower track winds upwards from its lowest lane.
        const double w4 = Uniform(r, 330, 470);
        const double w3 = Uniform(r, 685, 705);
        const double w2 = Uniform(r, 90, 120);
        // 520 has to match the height less 80 that Mirrored flips about: with bottom 460 the first
        // lane is built at 60 and flips to 460.
        TrackShape lower = Meander({ 520 - bottom, 520 - bottom + gap, 520 - bottom + 2 * gap }, w2, w3, w4);
        for (TrackPoint& p : lower.mPoints)
            p = Mirrored(p, 2);
        for (Straight& s : lower.mStraights)
            s.mHeading = -s.mHeading;
        return { upper, MirrorX(lower) };
    }
    }
    return {};
}

std::vector<std::vector<TrackPoint>> PointsOf(const std::vector<TrackShape>& shapes)
{
    std::vector<std::vector<TrackPoint>> points;
    for (const TrackShape& shape : shapes)
        points.push_back(shape.mPoints);
    return points;
}

} // namespace

Design DesignOf(int file, int level)
{
    // Every stage has the box spirals (straights along the axes and on the
    // diagonals) among its levels.
    static const Design order[10] = { Design::MEANDER, Design::SPIRAL, Design::LANES, Design::SQUARE_SPIRAL,
        Design::TWIN_SPIRALS, Design::OCTAGON_SPIRAL, Design::TWIN_MEANDERS, Design::SPIRAL, Design::SQUARE_SPIRAL,
        Design::OCTAGON_SPIRAL };
    // file and level count from 1. Each further file starts three places later in the list: file
    // 2, level 1 gives index 3, the square spiral. Ten levels in a row use each place once.
    return order[(level - 1 + (file - 1) * 3) % 10];
}

const char* DesignName(Design design)
{
    // Indexed by the value of Design, so the order must be that of its declaration, not that of
    // the list in DesignOf.
    static const char* const names[] = { "meander", "spiral", "twin spirals", "square spiral", "lanes",
        "octagon spiral", "twin meanders" };
    return names[static_cast<int>(design)];
}

std::vector<TrackShape> MakeTracks(Design design, MersenneTwister& random)
{
    std::vector<TrackShape> tracks;
    // Each attempt goes on from where the last one left the generator, so stricter or looser rules
    // in TracksProblem change the tracks drawn, and whatever the caller draws afterwards. After
    // 200 failures the last attempt is returned although it breaks a rule, so the caller has to
    // test the result.
    for (int attempt = 0; attempt < 200; ++attempt) {
        tracks = Attempt(design, random);
        if (TracksProblem(PointsOf(tracks)).empty())
            return tracks;
    }
    return tracks; // the caller's check reports the problem
}

} // namespace Kolvi::Datagen
