/*
 * Vets a loaded level before play and stops at the first rule it breaks, so why names a single
 * reason. Rules on the variant come first, then those that depend on the mode, then the
 * coordinates, speeds and markers. Later checks lean on earlier ones, as the variant index is
 * proven before it is used.
 */
#include "game/play/LevelCheck.h"

#include "game/foundation/GameIds.h"

#include <cmath>

namespace Kolvi {

namespace {

    constexpr uint32_t kMaxTracks = 20;
    constexpr uint32_t kFewestPoints = 5;
    constexpr int32_t kLongestChain = 1000;
    constexpr float kFarthest = 10000.0f;
    constexpr uint32_t kLongestMarker = 65536;

    // Returns false in every case, so a caller can report and leave in one statement.
    bool Refuse(std::string* why, const char* reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    }

    // The limits themselves are accepted; NaN and infinities are not.
    bool InReach(float v) { return std::isfinite(v) && v >= -kFarthest && v <= kFarthest; }

    bool InReach(int32_t v) { return v >= -10000 && v <= 10000; }

} // namespace

bool IsPlayableLevel(const LevelData& level, int variant, int mode, int windowWidth, std::string* why)
{
    if (variant < 0 || variant >= kLevelVariantCount)
        return Refuse(why, "no such variant");
    const LevelVariant& v = level.mVariants[variant];
    if (v.mScoreTarget == 0)
        return Refuse(why, "score target 0");
    bool anyColour = false;
    for (uint8_t flag : v.mColorFlags)
        anyColour = anyColour || flag != 0;
    if (!anyColour)
        return Refuse(why, "no colour");
    if (v.mRackSize < 1)
        return Refuse(why, "rack size below 1");
    // Keeps loops over the stored count and loops over the vector in agreement.
    if (v.mTrackCount != level.mTracks.size())
        return Refuse(why, "track count differs from the tracks read");
    if (v.mTrackCount > kMaxTracks)
        return Refuse(why, "more than 20 tracks");

    if (mode == MODE_ARCADE) {
        if (level.mTracks.empty())
            return Refuse(why, "no track");
        // In arcade mode the chain length is the column count, at 32 px a column: 20 columns need
        // a 640 px window. The product is 64-bit because 134,217,728 columns would wrap to 0 in 32
        // bits. StartArcade's unsigned margin relies on this fit.
        const int64_t width = static_cast<int64_t>(v.mChainLength) * 32;
        if (v.mChainLength < 2 || windowWidth < 0 || width > windowWidth)
            return Refuse(why, "column count does not fit");
        if (v.mBonusInterval < 1)
            return Refuse(why, "bonus interval below 1");
    } else {
        // An adventure chain length of 0 is accepted.
        if (mode == MODE_ADVENTURE && (v.mChainLength < 0 || v.mChainLength > kLongestChain))
            return Refuse(why, "chain length out of range");
        for (const TrackData& track : level.mTracks) {
            if (track.PointCount() < kFewestPoints)
                return Refuse(why, "track of fewer than 5 points");
        }
    }

    for (const LevelSpot& spot : v.mSpots) {
        if (!InReach(spot.mX) || !InReach(spot.mY) || !std::isfinite(spot.mVelocityX)
            || !std::isfinite(spot.mVelocityY) || !std::isfinite(spot.mAngle))
            return Refuse(why, "deflector out of reach");
    }
    for (const LevelEvent& event : v.mEvents) {
        if (!InReach(event.mX) || !InReach(event.mY))
            return Refuse(why, "coin spot out of reach");
    }

    for (const TrackData& track : level.mTracks) {
        for (const TrackPoint& point : track.mPoints) {
            if (!InReach(point.mX) || !InReach(point.mY))
                return Refuse(why, "track point out of reach");
        }
        if (!InReach(track.mEndX) || !InReach(track.mEndY))
            return Refuse(why, "end marker out of reach");
        if (!std::isfinite(track.mSpeed))
            return Refuse(why, "track speed not finite");
        for (const TrackMarker& marker : track.mMarkers) {
            // A track of 5 points takes starts from 0 to 4. Subtracting after the conversion to
            // float turns 0 points into -1, so a track without points can have no marker.
            if (!std::isfinite(marker.mStart) || marker.mStart < 0.0f
                || marker.mStart > static_cast<float>(track.PointCount()) - 1.0f)
                return Refuse(why, "marker start outside the track");
            if (marker.mLength > kLongestMarker)
                return Refuse(why, "marker longer than 65,536 px");
        }
    }
    return true;
}

} // namespace Kolvi
