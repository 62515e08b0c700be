/*
 * Turns a map page number into its level file and copies the first track's extra points out as
 * marker positions.
 */
#include "game/screens/MapMarkers.h"

#include "game/foundation/LevelData.h"

#include <algorithm>

namespace Kolvi {

const char* MapFileName(int page)
{
    static const char* const kNames[kMapPages] = { "data/levels/map0.lev", "data/levels/map1.lev",
        "data/levels/map2.lev", "data/levels/map3.lev", "data/levels/map4.lev" };
    return page >= 0 && page < kMapPages ? kNames[page] : nullptr;
}

bool LoadMapMarkers(int page, int width, int height, MapPageMarkers& out)
{
    // Cleared first, so every failure below leaves no markers from an earlier page.
    out = MapPageMarkers();
    const char* name = MapFileName(page);
    if (name == nullptr)
        return false;
    LevelData level;
    if (!LoadLevel(name, &level, 0, width, height, true) || level.mTracks.empty())
        return false;
    const std::vector<TrackExtraPoint>& points = level.mTracks[0].mExtraPoints;
    // Capped at the array's size: of 60 points the first 50 are copied.
    out.mCount = static_cast<int>(std::min<size_t>(points.size(), kMapMarkers));
    for (int i = 0; i < out.mCount; ++i) {
        out.mPos[i][0] = static_cast<float>(points[i].mX);
        out.mPos[i][1] = static_cast<float>(points[i].mY);
    }
    return true;
}

} // namespace Kolvi
