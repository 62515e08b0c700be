#pragma once

#include "framework/raster/RasterTypes.h"

// One file per destination format builds its 18 fills; each writes the 32
// table entries of its format.
namespace Kolvi::RasterScan {

void InitArgbEntries(RasterFillFunction* entries, RasterFillFunction none);
void InitRgbEntries(RasterFillFunction* entries, RasterFillFunction none);
void Init565Entries(RasterFillFunction* entries, RasterFillFunction none);
void Init555Entries(RasterFillFunction* entries, RasterFillFunction none);

} // namespace Kolvi::RasterScan
