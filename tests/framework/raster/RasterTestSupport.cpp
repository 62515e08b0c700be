/*
 * Fills the global fill table with one recording function per index, so that a test can see which
 * entry was called and with what arguments.
 */
#include "RasterTestSupport.h"

#include <utility>

namespace RasterTest {

namespace {

template <unsigned Index>
void Spy(const Kolvi::RasterFixedVertex* vertices, void* bits, int pitch, const Kolvi::RasterTexture* texture,
    const Kolvi::RasterDrawColor* colour)
{
    SpyCall call;
    call.mIndex = Index;
    call.mVertices = { vertices[0], vertices[1], vertices[2] };
    call.mBits = bits;
    call.mPitch = pitch;
    // Copied by value, since what the pointers refer to need not outlive the call. Neither pointer
    // may be null here.
    call.mTexture = *texture;
    call.mColour = *colour;
    SpyCalls().push_back(call);
}

template <size_t... I> void Install(std::index_sequence<I...>)
{
    ((Kolvi::gRasterFillTable[I] = &Spy<I>), ...);
}

} // namespace

std::vector<SpyCall>& SpyCalls()
{
    static std::vector<SpyCall> calls;
    return calls;
}

void InstallSpyTable()
{
    SpyCalls().clear();
    Install(std::make_index_sequence<Kolvi::RASTER_VARIANT_COUNT>());
}

} // namespace RasterTest
