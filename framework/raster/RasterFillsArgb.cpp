/*
 * Instantiates the shared scan skeleton for ARGB pixels and stores the resulting 32 entries.
 */
#include "framework/raster/RasterFormatEntries.h"
#include "framework/raster/RasterScan.h"

namespace Kolvi::RasterScan {

void InitArgbEntries(RasterFillFunction* entries, RasterFillFunction none)
{
    InitFormatEntries<RASTER_VARIANT_ARGB>(entries, none);
}

} // namespace Kolvi::RasterScan
