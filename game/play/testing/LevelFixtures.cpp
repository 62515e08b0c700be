/*
 * Makes small levels in code and names the file a level is read from. Tracks are built first, from
 * corner lists turned into evenly spaced points, and their end, marks and speed are derived from
 * those points; then every variant is filled with the same values, so it does not matter which one
 * a game picks. A shape value of 0 or less falls back to a default, which for some values depends
 * on the mode.
 */
#include "game/play/testing/LevelFixtures.h"

#include "game/foundation/GameIds.h"
#include "game/play/PlayGlobals.h"
#include "game/play/Vorn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

    // Points every 4 pixels along the corners.
    std::vector<TrackPoint> Polyline(std::initializer_list<TrackPoint> corners)
    {
        // The first corner is stored as it is; each later one adds floor(length / 4) equal steps
        // ending exactly on it. From (100, 100) to (140, 100) that is 10 steps, so 11 points; a 10
        // pixel side gets 2 steps of 5. A side under 4 pixels adds no point, yet the next side
        // still starts from its far corner.
        std::vector<TrackPoint> points;
        const TrackPoint* previous = nullptr;
        for (const TrackPoint& corner : corners) {
            if (previous != nullptr) {
                const float dx = corner.mX - previous->mX;
                const float dy = corner.mY - previous->mY;
                const int steps = static_cast<int>(std::sqrt(dx * dx + dy * dy) / 4.0f);
                for (int i = 1; i <= steps; ++i) {
                    const float f = static_cast<float>(i) / static_cast<float>(steps);
                    points.push_back({ previous->mX + dx * f, previous->mY + dy * f });
                }
            } else {
                points.push_back(corner);
            }
            previous = &corner;
        }
        return points;
    }

    // Track t of count: three rows in its band of the window's upper 380
    // pixels, entering from the left on even tracks and from the right on
    // odd ones, the last row stopping 80 pixels short. About 550 points: on a
    // shorter track the chain's speed runs out before the end.
    std::vector<TrackPoint> BandTrack(int32_t t, int32_t count)
    {
        // For track 1 of 2 the band is 190 and a row 63.3, so the rows lie at y = 250, 313.3 and
        // 376.7. The sides give 180 + 15 + 180 + 15 + 160 steps, 551 points with the first.
        const float band = 380.0f / static_cast<float>(count);
        const float row = band / 3.0f;
        const float y0 = 60.0f + band * static_cast<float>(t);
        const float y1 = y0 + row;
        const float y2 = y1 + row;
        if (t % 2 == 0)
            return Polyline({ { 40, y0 }, { 760, y0 }, { 760, y1 }, { 40, y1 }, { 40, y2 }, { 680, y2 } });
        return Polyline({ { 760, y0 }, { 40, y0 }, { 40, y1 }, { 760, y1 }, { 760, y2 }, { 120, y2 } });
    }

} // namespace

LevelData MakeFixtureLevel(int mode)
{
    return MakeFixtureLevel(mode, FixtureShape());
}

LevelData MakeFixtureLevel(int mode, const FixtureShape& shape)
{
    LevelData level;
    // Arcade ignores the shape's track count; in other modes 0 becomes 1 and 7 becomes 3.
    const int32_t trackCount = mode == MODE_ARCADE ? 1 : std::clamp(shape.mTracks, 1, kMostFixtureTracks);
    for (int32_t t = 0; t < trackCount; ++t) {
        TrackData track;
        if (mode == MODE_ARCADE) {
            track.mPoints = Polyline({ { 100, 100 }, { 140, 100 } });
            track.mBaseSpeed = 40;
        } else {
            track.mPoints = trackCount == 1 ? Polyline({ { 50, 120 }, { 740, 120 }, { 740, 260 }, { 60, 260 },
                                                  { 60, 400 }, { 600, 400 } })
                                            : BandTrack(t, trackCount);
            track.mBaseSpeed = 50;
            track.mMarkers = {
                { 0.0f, 0, 1, 0, 0 },
                { 40.0f, 5, 2, 0, 0 },
                { 80.0f, 19, 3, 0, 88 },
                { 110.0f, 0, 0, 1, 0 },
                { 175.0f, 1, 4, 0, 0 },
                { 210.0f, 0, 5, 0, 0 },
            };
        }
        // Polyline stores at least the first corner, so there is a last point to read. The end
        // must follow the points: it is their last one, cut to whole pixels.
        const TrackPoint& last = track.mPoints.back();
        track.mEndX = static_cast<int32_t>(last.mX);
        track.mEndY = static_cast<int32_t>(last.mY);
        // Both marks are counted in points, not pixels: the 11 points of the arcade track give 5.5
        // and 8.25.
        track.mFirstMark = static_cast<float>(track.mPoints.size()) * 0.5f;
        track.mSecondMark = static_cast<float>(track.mPoints.size()) * 0.75f;
        // A base speed of 50 becomes 0.5, the arcade track's 40 becomes 0.4.
        track.mSpeed = static_cast<float>(track.mBaseSpeed) / 100.0f;
        track.mIndex = t;
        level.mTracks.push_back(track);
    }

    for (LevelVariant& v : level.mVariants) {
        v.mScoreTarget = shape.mScoreTarget > 0 ? shape.mScoreTarget : 20000;
        v.mTrackCount = static_cast<uint32_t>(trackCount);
        v.mRackSize = 3;
        // A shape value above 0 wins; only then does the mode choose.
        v.mChainLength = shape.mChainLength > 0 ? shape.mChainLength : mode == MODE_ARCADE ? 19 : 25;
        v.mBonusInterval = shape.mBonusInterval > 0 ? shape.mBonusInterval : mode == MODE_ARCADE ? 900 : 1200;
        // Asking for 12 colours gives 8, asking for 0 gives 4; the flags set are the first ones,
        // from 0 up.
        const int32_t colours = shape.mColours > 0 ? std::min(shape.mColours, 8) : 4;
        for (int32_t c = 0; c < colours; ++c)
            v.mColorFlags[c] = 1;
        // Kinds count from 1 and flags from 0, hence the - 1. The default pair depends on the list
        // being empty, so a list holding only kinds out of range sets no flag here.
        if (shape.mBonusKinds.empty()) {
            v.mBonusFlags[KIND_BONUS_PAUSE - 1] = 1;
            v.mBonusFlags[KIND_BONUS_BACK - 1] = 1;
        }
        for (int32_t kind : shape.mBonusKinds) {
            if (kind >= 1 && kind <= 16)
                v.mBonusFlags[kind - 1] = 1;
        }
        std::strncpy(v.mNameKey, "level_name", sizeof(v.mNameKey) - 1);
        if (mode != MODE_ARCADE) {
            LevelSpot spot;
            spot.mVelocityX = 0;
            spot.mVelocityY = -6;
            spot.mX = 400;
            spot.mY = 200;
            spot.mAngle = 0.5f;
            v.mSpots.push_back(spot);
            v.mEvents = { { 300, 180 }, { 500, 330 } };
        } else {
            v.mEvents = { { 400, 300 } };
        }
        // Counted after the lists are filled, so that the counts agree with them; arcade has no
        // spots and gets 0.
        v.mSpotCount = static_cast<uint32_t>(v.mSpots.size());
        v.mEventCount = static_cast<uint32_t>(v.mEvents.size());
    }
    return level;
}

std::string LevelFileName(int mode, int pass, int stage, int level)
{
    static const char* const kFolders[] = { "adventure", "arcade", "action" };
    // Arcade numbers its files by stage alone, other modes by five stages to a pass: pass 1, stage
    // 2 is index 7. An index outside the 26 entries gives number 0 instead of reading past the
    // table, and an unknown mode falls back to the adventure folder.
    const int index = mode == MODE_ARCADE ? stage : pass * 5 + stage;
    const int number = index >= 0 && index < 26 ? gLevelFileNumbers[index] : 0;
    const char* folder = mode >= 0 && mode < 3 ? kFolders[mode] : "adventure";
    char name[128];
    std::snprintf(name, sizeof(name), "data/levels/%s/level%d-%d.lev", folder, number, level);
    return name;
}

} // namespace Kolvi
