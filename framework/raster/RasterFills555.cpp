/*
 * Instantiates the shared scan skeleton for 555 pixels and stores the resulting 32 entries.
 */
#include "framework/raster/RasterFormatEntries.h"
#include "framework/raster/RasterScan.h"

namespace Kolvi::RasterScan {

void Init555Entries(RasterFillFunction* entries, RasterFillFunction none)
{
    InitFormatEntries<RASTER_VARIANT_555>(entries, none);
}

} // namespace Kolvi::RasterScan
