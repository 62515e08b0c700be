/*
 * Instantiates the shared scan skeleton for RGB pixels and stores the resulting 32 entries.
 */
#include "framework/raster/RasterFormatEntries.h"
#include "framework/raster/RasterScan.h"

namespace Kolvi::RasterScan {

void InitRgbEntries(RasterFillFunction* entries, RasterFillFunction none)
{
    InitFormatEntries<RASTER_VARIANT_RGB>(entries, none);
}

} // namespace Kolvi::RasterScan
