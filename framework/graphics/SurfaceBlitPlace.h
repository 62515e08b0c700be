#pragma once

#include "framework/geometry/Rect.h"
#include "framework/graphics/SurfaceDraw.h"

#include <cstdint>
#include <vector>

namespace Kolvi::SurfaceBlitDetail {

// Where a blit lands: the part of the source rectangle whose pixels fall on
// the surface, and the destination of its top-left pixel. For a mirrored blit
// the source's left column lands on the right end of the destination row.
struct BlitPlacement {
    int mDestX = 0;
    int mDestY = 0;
    Rect mSource;
};

// False when nothing is drawn: the source rectangle leaves the source (or
// is empty), or no pixel lands on the surface.
bool PlaceBlit(const SurfaceTarget& target, int sourceWidth, int sourceHeight, int x, int y,
    const Rect& sourceRect, bool mirrored, BlitPlacement& placement);

// One source row of native words: straight from the words, or looked up
// through the palette into scratch.
inline const uint32_t* NativeRow(
    const NativeSource& source, int x, int y, int count, std::vector<uint32_t>& scratch)
{
    size_t start = static_cast<size_t>(y) * static_cast<size_t>(source.mWidth) + static_cast<size_t>(x);
    if (!source.mIndices)
        return source.mWords + start;
    if (scratch.size() < static_cast<size_t>(count))
        scratch.resize(static_cast<size_t>(count));
    const uint8_t* indices = source.mIndices + start;
    for (int i = 0; i < count; ++i)
        scratch[static_cast<size_t>(i)] = source.mWords[indices[i]];
    return scratch.data();
}

inline bool NativeSourceUsable(const NativeSource& source, bool needRuns)
{
    return source.mWords && source.mWidth > 0 && source.mHeight > 0 && (!needRuns || source.mRuns);
}

} // namespace Kolvi::SurfaceBlitDetail
