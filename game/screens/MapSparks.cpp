/*
 * Holds the global spark lists; repeating a create or destroy call changes nothing more.
 */
#include "game/screens/MapSparks.h"

namespace Kolvi {

MapSparkLists* gMapSparks = nullptr;

void CreateMapSparks()
{
    if (gMapSparks == nullptr)
        gMapSparks = new MapSparkLists();
}

void DestroyMapSparks()
{
    delete gMapSparks;
    gMapSparks = nullptr;
}

} // namespace Kolvi
