#pragma once

namespace Kolvi {

constexpr int kMapPages = 5;
constexpr int kMapMarkers = 50;

// The level markers of one map page, from the first track's extra points of
// its map file: at most kMapMarkers, the rest of the positions zero.
struct MapPageMarkers {
    float mPos[kMapMarkers][2] = {};
    int mCount = 0;
};

// The file of page k: "data/levels/map<k>.lev".
const char* MapFileName(int page);
// Reads the markers of the page's file (variant 0, the play area's size);
// false with no markers when the file cannot be read or has no track.
bool LoadMapMarkers(int page, int width, int height, MapPageMarkers& out);

} // namespace Kolvi
