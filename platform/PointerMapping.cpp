/*
 * Maps window positions to picture pixels in integer arithmetic, each axis on its own through
 * SpreadSource.
 */
#include "platform/PointerMapping.h"

#include <algorithm>
#include <cstdint>

namespace Kolvi {

int SpreadSource(int place, int source, int count)
{
    if (source <= 0 || count <= 0)
        return 0;
    const int64_t at = std::clamp(place, 0, count - 1);
    // For place 3, source 4, count 8 this is 7 * 4 / 16 = 1. The 64-bit type keeps the products
    // from overflowing int.
    const int64_t index = (2 * at + 1) * source / (2 * static_cast<int64_t>(count));
    return static_cast<int>(std::min<int64_t>(index, source - 1));
}

bool PointerMapping::IsIdentity() const
{
    return mPictureWidth <= 0 || mPictureHeight <= 0 || mWidth <= 0 || mHeight <= 0
        || (mX == 0 && mY == 0 && mWidth == mPictureWidth && mHeight == mPictureHeight);
}

PlatformPoint PointerMapping::ToPicture(PlatformPoint client) const
{
    if (IsIdentity())
        return client;
    return { SpreadSource(client.mX - mX, mPictureWidth, mWidth),
        SpreadSource(client.mY - mY, mPictureHeight, mHeight) };
}

} // namespace Kolvi
