#include "platform/Window.h"

#include <algorithm>
#include <cstdint>

namespace Kolvi {

int SpreadSource(int place, int source, int count)
{
    if (source <= 0 || count <= 0)
        return 0;
    const int64_t at = std::clamp(place, 0, count - 1);
    const int64_t index = (2 * at + 1) * source / (2 * static_cast<int64_t>(count));
    return static_cast<int>(std::min<int64_t>(index, source - 1));
}

int SpreadPlace(int index, int source, int count)
{
    if (source <= 0 || count <= 0)
        return 0;
    // The first place p with (2p + 1) x source >= 2 x index x count.
    const int64_t want = 2 * static_cast<int64_t>(std::clamp(index, 0, source - 1)) * count;
    // The least n with n x source >= want; the least odd 2p + 1 >= n has
    // p = n / 2.
    const int64_t reach = (want + source - 1) / source;
    const int64_t place = reach / 2;
    return static_cast<int>(std::min<int64_t>(place, count - 1));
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

PlatformPoint PointerMapping::ToClient(PlatformPoint picture) const
{
    if (IsIdentity())
        return picture;
    return { mX + SpreadPlace(picture.mX, mPictureWidth, mWidth),
        mY + SpreadPlace(picture.mY, mPictureHeight, mHeight) };
}

} // namespace Kolvi
