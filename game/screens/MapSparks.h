#pragma once

#include "game/foundation/Particles.h"

#include <array>
#include <vector>

namespace Kolvi {

constexpr int kMapSparkLists = 3;
using MapSparkLists = std::array<std::vector<Particle>, kMapSparkLists>;

// The sparks circling the map's selected marker: three lists, made at
// program start and destroyed at exit; null outside that time.
extern MapSparkLists* gMapSparks;

void CreateMapSparks();
void DestroyMapSparks();

} // namespace Kolvi
