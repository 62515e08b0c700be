/*
 * Instantiates the shared scan skeleton for 565 pixels and stores the resulting 32 entries.
 */
#include "framework/raster/RasterFormatEntries.h"
#include "framework/raster/RasterScan.h"

namespace Kolvi::RasterScan {

void Init565Entries(RasterFillFunction* entries, RasterFillFunction none)
{
    InitFormatEntries<RASTER_VARIANT_565>(entries, none);
}

} // namespace Kolvi::RasterScan
