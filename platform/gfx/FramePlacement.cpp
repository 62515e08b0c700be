/*
 * Computes where a frame lands in a window and which frame pixel each window pixel shows. For
 * picks Fit or the whole window, and both end in Make, which builds the column and row maps once.
 * WindowRectOf and IsUnscaled then read those maps, so they agree with what is shown.
 */
#include "platform/gfx/FramePlacement.h"

#include <algorithm>
#include <cmath>

namespace Kolvi {

namespace {

// Source index of each of `count` places spread over `source` pixels.
std::vector<int> SpreadMap(int source, int count)
{
    std::vector<int> map(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        map[static_cast<size_t>(i)] = SpreadSource(i, source, count);
    return map;
}

// The first index whose mapped value is at least value (the map rises).
int FirstAtLeast(const std::vector<int>& map, int value)
{
    // The binary search needs a rising map; a value above every entry gives the map's size, one
    // past the last place.
    return static_cast<int>(std::lower_bound(map.begin(), map.end(), value) - map.begin());
}

// Every place shows the source index of its own.
bool IsIdentityMap(const std::vector<int>& map)
{
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] != static_cast<int>(i))
            return false;
    }
    return true;
}

} // namespace

FramePlacement FramePlacement::Make(int frameWidth, int frameHeight, int x, int y, int width, int height)
{
    FramePlacement place;
    place.mX = x;
    place.mY = y;
    // A negative size becomes 0, which leaves the maps empty; an empty map counts as identity.
    place.mWidth = std::max(width, 0);
    place.mHeight = std::max(height, 0);
    place.mFrameWidth = frameWidth;
    place.mFrameHeight = frameHeight;
    place.mColumns = SpreadMap(frameWidth, place.mWidth);
    place.mRows = SpreadMap(frameHeight, place.mHeight);
    place.mColumnsUnscaled = IsIdentityMap(place.mColumns);
    return place;
}

FramePlacement FramePlacement::Fit(int frameWidth, int frameHeight, int windowWidth, int windowHeight)
{
    // Keeps the divisions below from a zero divisor; the place stays empty but remembers the frame
    // size.
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return Make(frameWidth, frameHeight, 0, 0, 0, 0);
    const float want = static_cast<float>(frameWidth) / static_cast<float>(frameHeight);
    const float real = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
    // Nearly equal proportions fill the window, so float rounding and floor cannot leave a
    // one-pixel bar.
    if (std::fabs(want - real) < 0.0001f)
        return Make(frameWidth, frameHeight, 0, 0, windowWidth, windowHeight);
    if (want > real) {
        // Wider than the window: bars above and below.
        const float scale = static_cast<float>(windowWidth) / static_cast<float>(frameWidth);
        const int height = static_cast<int>(std::floor(static_cast<float>(frameHeight) * scale));
        // 640x480 in 800x800 scales by 1.25 to height 600, at y 100. An odd leftover row goes to
        // the bottom bar.
        return Make(frameWidth, frameHeight, 0, (windowHeight - height) / 2, windowWidth, height);
    }
    // Narrower than the window: bars left and right. 640x480 in 1920x1080 scales by 2.25 to width
    // 1440, at x 240.
    const float scale = static_cast<float>(windowHeight) / static_cast<float>(frameHeight);
    const int width = static_cast<int>(std::floor(static_cast<float>(frameWidth) * scale));
    return Make(frameWidth, frameHeight, (windowWidth - width) / 2, 0, width, windowHeight);
}

FramePlacement FramePlacement::For(
    int frameWidth, int frameHeight, bool fullScreen, int windowWidth, int windowHeight)
{
    return fullScreen ? Fit(frameWidth, frameHeight, windowWidth, windowHeight)
                      : Make(frameWidth, frameHeight, 0, 0, windowWidth, windowHeight);
}

bool FramePlacement::IsUnscaled() const
{
    return IsIdentityMap(mColumns) && IsIdentityMap(mRows);
}

DDRect FramePlacement::WindowRectOf(const DDRect& frameRect) const
{
    // Both edges use the same search, so right stays exclusive: with columns 0,0,1,1, frame
    // columns 1 to 2 give 2 to 4. A shrunk frame can skip columns, and then left equals right.
    const int left = FirstAtLeast(mColumns, frameRect.mLeft);
    const int right = FirstAtLeast(mColumns, frameRect.mRight);
    const int top = FirstAtLeast(mRows, frameRect.mTop);
    const int bottom = FirstAtLeast(mRows, frameRect.mBottom);
    if (left >= right || top >= bottom)
        return {};
    return { mX + left, mY + top, mX + right, mY + bottom };
}

PointerMapping FramePlacement::Pointer() const
{
    PointerMapping mapping;
    // An empty place or frame gives the default mapping.
    if (mWidth <= 0 || mHeight <= 0 || mFrameWidth <= 0 || mFrameHeight <= 0)
        return mapping;
    mapping.mPictureWidth = mFrameWidth;
    mapping.mPictureHeight = mFrameHeight;
    mapping.mX = mX;
    mapping.mY = mY;
    mapping.mWidth = mWidth;
    mapping.mHeight = mHeight;
    return mapping;
}

} // namespace Kolvi
