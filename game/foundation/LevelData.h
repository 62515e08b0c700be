#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kolvi {

// A level file in memory: five variants of the level's rules and decorations,
// the tracks and the record score.

constexpr int kLevelVariantCount = 5;
constexpr size_t kLevelHeaderSize = 8;
constexpr size_t kLevelVariantSize = 172;
constexpr size_t kDecorEntrySize = 44;
constexpr size_t kLevelSpotSize = 24;
constexpr size_t kLevelEventSize = 8;
constexpr size_t kTrackHeaderSize = 124;
constexpr size_t kTrackPointSize = 8;
constexpr size_t kTrackItemSize = 12;
constexpr size_t kTrackMarkerSize = 20;
constexpr size_t kTrackExtraPointSize = 8;
constexpr size_t kLevelRecordScoreSize = 4;

// A decoration of the adventure landscape.
struct DecorEntry {
    char mImageKey[32] = {}; // key in the screen's layout
    int32_t mX = 0;
    int32_t mY = 0;
    uint8_t mBehind = 0; // non-zero: on the back list
    uint8_t mMirrored = 0;
};

// A deflector that turns shots passing close to it.
struct LevelSpot {
    float mVelocityX = 0; // given to a shot
    float mVelocityY = 0;
    int32_t mX = 0; // centre
    int32_t mY = 0;
    int32_t mUnused = 0;
    float mAngle = 0; // radians; given to a shot, and the arrow's
};

// A place where a coin may appear.
struct LevelEvent {
    int32_t mX = 0;
    int32_t mY = 0;
};

struct TrackPoint {
    float mX = 0;
    float mY = 0;
};

// Kept as stored; the game does not use it.
struct TrackItem {
    uint8_t mBytes[12] = {};
};

// A drawing instruction of a track.
struct TrackMarker {
    float mStart = 0; // point index where the stretch begins
    int32_t mShape = 0; // shape code 0 to 21
    int32_t mConnector = 0; // connector 0 to 7 drawn at the start
    int32_t mAlternate = 0; // non-zero: the shape's second image set
    uint32_t mLength = 0; // pixels (diagonal and tube shapes)
};

// A level's place on a map path.
struct TrackExtraPoint {
    int32_t mX = 0;
    int32_t mY = 0;
};

struct LevelVariant {
    int32_t mScoreTarget = 0; // points that fill the progress bar
    uint32_t mTrackCount = 0; // the file's track blocks follow variant 0's count
    int32_t mRackSize = 0;
    int32_t mChainLength = 0; // adventure: pieces per chain; arcade: grid columns
    int32_t mBonusInterval = 0; // ticks between bonus placements
    int32_t mMirrorMode = 0; // 0 to 3
    uint32_t mDecorCount = 0;
    uint32_t mSpotCount = 0;
    uint32_t mEventCount = 0;
    uint8_t mColorFlags[8] = {}; // colour i used when byte i is non-zero
    uint8_t mBonusFlags[16] = {}; // piece kind i + 1 placed when byte i is non-zero
    char mNameKey[32] = {}; // text key of the level's name
    char mTipKey[32] = {}; // text and layout key of the level's tip
    std::vector<DecorEntry> mDecor;
    std::vector<LevelSpot> mSpots;
    std::vector<LevelEvent> mEvents;
};

// What the track operations read and write of a moving piece: the top-left
// corner of its 36 x 36 box, its track position (a point index) and its speed
// (points per tick).
template <typename P>
concept TrackMover = requires(P piece)
{
    {
        piece.mX
        } -> std::convertible_to<float>;
    {
        piece.mY
        } -> std::convertible_to<float>;
    {
        piece.mTrackPos
        } -> std::convertible_to<float>;
    {
        piece.mSpeed
        } -> std::convertible_to<float>;
};

// The smallest piece that moves along a track.
struct TrackPiece {
    float mX = 0;
    float mY = 0;
    float mTrackPos = 0;
    float mSpeed = 0;
};

struct TrackData {
    uint32_t mPointCount = 0;
    uint32_t mItemCount = 0;
    uint32_t mMarkerCount = 0;
    uint32_t mExtraPointCount = 0;
    uint32_t mSkipCount = 0; // bytes after the extra points
    int32_t mEndX = 0; // end marker (the eye)
    int32_t mEndY = 0;
    float mFirstMark = 0; // track positions in points
    float mSecondMark = 0;
    uint32_t mBaseSpeed = 0; // hundredths of a point per tick
    std::vector<TrackPoint> mPoints; // one point per 4 pixels of path
    std::vector<TrackItem> mItems;
    std::vector<TrackMarker> mMarkers;
    std::vector<TrackExtraPoint> mExtraPoints;
    int mIndex = 0; // position in the file, from 0
    float mSpeed = 0; // points per tick at the start of the track

    // Moves the piece by its speed and places it on the screen; false (piece
    // at -100, -100) when the new position is off the track. The position is
    // stored in both cases.
    template <TrackMover P> bool StepPiece(P& piece) const;
    // Whether the piece's next position reaches the end.
    template <TrackMover P> bool IsAtEnd(const P& piece) const
    {
        return piece.mTrackPos + piece.mSpeed >= static_cast<float>(PointCount());
    }
    // The track speed at the piece: from mSpeed at the start down to 0.01 at
    // the last point.
    template <TrackMover P> float SpeedAt(const P& piece) const;
    static int PixelsToPoints(int pixels) { return pixels >> 2; }
    template <TrackMover P> bool IsPastFirstMark(const P& piece) const
    {
        return piece.mTrackPos > mFirstMark;
    }
    template <TrackMover P> bool IsPastSecondMark(const P& piece) const
    {
        return piece.mTrackPos > mSecondMark;
    }
    template <TrackMover P> bool IsBeyondFraction(const P& piece) const
    {
        return static_cast<double>(piece.mTrackPos)
            > static_cast<double>(PointCount()) / static_cast<double>(1.3f);
    }
    // Never holds on a track of fewer than 100 points (the unsigned difference wraps).
    template <TrackMover P> bool IsNearEnd(const P& piece) const
    {
        return piece.mTrackPos > static_cast<float>(PointCount() - 100u);
    }

    // The number of points the operations work on: the point list's length.
    uint32_t PointCount() const { return static_cast<uint32_t>(mPoints.size()); }
};

// Signed distance in pixels from a to b along their track.
template <TrackMover P> float TrackDistance(const P& a, const P& b)
{
    return (b.mTrackPos - a.mTrackPos) * 4.0f;
}

template <TrackMover P> bool TrackData::StepPiece(P& piece) const
{
    const float q = piece.mTrackPos + piece.mSpeed;
    const int64_t last = static_cast<int64_t>(PointCount()) - 1;
    // Compared before truncating, so no value outside the int range (nor NaN)
    // is converted; a q between -1 and 0 truncates to point 0.
    if (!(q > -1.0f) || !(q < 2147483648.0f) || static_cast<int64_t>(static_cast<int32_t>(q)) >= last) {
        piece.mX = -100.0f;
        piece.mY = -100.0f;
        piece.mTrackPos = q;
        return false;
    }
    const int32_t i = static_cast<int32_t>(q);
    const float f = q - static_cast<float>(i);
    const TrackPoint& a = mPoints[static_cast<size_t>(i)];
    const TrackPoint& b = mPoints[static_cast<size_t>(i) + 1];
    piece.mX = (b.mX - a.mX) * f + a.mX - 18.0f;
    piece.mY = (b.mY - a.mY) * f + a.mY - 18.0f;
    piece.mTrackPos = q;
    return true;
}

template <TrackMover P> float TrackData::SpeedAt(const P& piece) const
{
    if (piece.mTrackPos <= 0.0f || PointCount() == 0)
        return mSpeed;
    // The fraction in single precision, the rest in double (0.01 is a double
    // constant), the result back in single precision.
    const float fraction = piece.mTrackPos / static_cast<float>(PointCount());
    const double speed = static_cast<double>(mSpeed);
    return static_cast<float>(speed - (speed - 0.01) * static_cast<double>(fraction));
}

struct LevelData {
    int32_t mHeaderA = 0; // kept, not used
    int32_t mHeaderB = 0;
    LevelVariant mVariants[kLevelVariantCount];
    std::vector<TrackData> mTracks; // in file order
    // The level file's last four bytes; the level start puts the player's
    // record in its place (LevelRecords.h).
    uint32_t mRecordScore = 0;
};

// Reads a level file into level, mirroring its tracks by the mirroring mode of
// the given variant (0 to 4) within a play area of width x height, and moving
// each end marker by (-75, -65). Extra points are kept only with
// keepExtraPoints. False (level unchanged) for a missing file, a variant out
// of range, counts that run past the end of the file or a float that is not
// finite.
bool LoadLevel(
    const char* fileName, LevelData* level, int variant, int width, int height, bool keepExtraPoints);

// Shape codes swapped by the mirroring modes 1 and 2.
int32_t MirroredShapeCode(int32_t shape);

} // namespace Kolvi
