#pragma once

#include "game/foundation/LevelData.h"

#include <string>
#include <vector>

namespace Kolvi {
class MersenneTwister;
}

namespace Kolvi::Datagen {

constexpr float kPointStep = 4.0f; // pixels of path between two track points
// After entering, a track stays in this box, which every mirroring keeps on
// screen and clear of the gun's band.
constexpr int kTrackLeft = 30;
constexpr int kTrackRight = 770;
constexpr int kTrackTop = 40;
constexpr int kTrackBottom = 480;
constexpr float kTrackClearance = 40.0f; // between tracks, and between far parts of one track
constexpr int kMinTrackPoints = 250;
constexpr int kMaxTrackPoints = 900;

// A straight stretch of a path, by arc length, and its exact heading.
struct Straight {
    double mStart;
    double mEnd;
    double mHeading; // radians: 0 right, pi/2 down
};

// A path drawn like a turtle: straights, turns eased in and out by clothoid
// pieces (curvature changing linearly), and inward spirals whose radius
// shrinks evenly with the angle turned, so that their arms keep one distance.
// Headings are in radians on the screen (0 right, pi/2 down); positive turns
// go clockwise.
class PathBuilder {
public:
    PathBuilder(double x, double y, double heading);

    void Straight(double length);
    // A turn by angle (signed) on the given radius.
    void Turn(double radius, double angle);
    // An inward spiral from radius down to minRadius, the radius shrinking by
    // pitch per radian; direction +1 clockwise, -1 counter-clockwise.
    void Spiral(double radius, double minRadius, double pitch, int direction);

    double Length() const { return mLength.back(); }
    double X() const { return mX; }
    double Y() const { return mY; }
    double Heading() const { return mHeading; }
    const std::vector<Datagen::Straight>& Straights() const { return mStraights; }
    // One point every kPointStep pixels of path from the start.
    std::vector<TrackPoint> Resample() const;

private:
    // Moves by length with the curvature going linearly from k0 to k1.
    void Advance(double length, double k0, double k1);

    double mX, mY, mHeading;
    std::vector<double> mPathX, mPathY, mLength; // dense polyline and arc length
    std::vector<Datagen::Straight> mStraights;
};

// One track of a level before it is written: its points, the straights that
// may carry straight pieces or tubes, and the index where it enters the box.
struct TrackShape {
    std::vector<TrackPoint> mPoints;
    std::vector<Datagen::Straight> mStraights;
};

// The track layouts of the chain modes.
enum class Design { MEANDER, SPIRAL, TWIN_SPIRALS, SQUARE_SPIRAL, LANES, OCTAGON_SPIRAL, TWIN_MEANDERS };
// The design of a chain-mode level of file (stage) f and level l.
Design DesignOf(int file, int level);
const char* DesignName(Design design);
// The tracks of one design, with random choices from random; every track is
// checked (TracksProblem) and a choice that fails is drawn again.
std::vector<TrackShape> MakeTracks(Design design, MersenneTwister& random);

// Empty when the tracks keep every rule of the data set: 250 to 900 points
// 4 pixels apart, entering from outside the left or right edge and then
// within the box, 40 pixels from each other and from their own far parts,
// ending where the eye marker fits on screen.
std::string TracksProblem(const std::vector<std::vector<TrackPoint>>& tracks);

// The index of the first point inside the box after the entry.
size_t EntryIndex(const std::vector<TrackPoint>& points);

// Whether (x, y) keeps distance from every point of the tracks.
bool IsClearOf(const std::vector<std::vector<TrackPoint>>& tracks, float x, float y, float distance);

// A point as the level reader mirrors it (modes 1 to 3) on the 800 x 600 area.
TrackPoint Mirrored(const TrackPoint& p, int mode);

} // namespace Kolvi::Datagen
