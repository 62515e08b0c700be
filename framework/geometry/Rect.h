#pragma once

#include <algorithm>

namespace Kolvi {

// Shared by Rect and RectD: a negative width or height gives the all-zero
// rectangle, while touching rectangles keep a 0-wide result at the seam.
template <typename T> struct TRect {
    T mX = 0;
    T mY = 0;
    T mWidth = 0;
    T mHeight = 0;

    TRect() = default;
    TRect(T x, T y, T width, T height)
        : mX(x)
        , mY(y)
        , mWidth(width)
        , mHeight(height)
    {
    }

    TRect Intersection(const TRect& other) const
    {
        T left = std::max(mX, other.mX);
        T right = std::min(mX + mWidth, other.mX + other.mWidth);
        T width = right - left;
        if (width < 0)
            return TRect();
        T top = std::max(mY, other.mY);
        T bottom = std::min(mY + mHeight, other.mY + other.mHeight);
        T height = bottom - top;
        if (height < 0)
            return TRect();
        return TRect(left, top, width, height);
    }

    bool Contains(T x, T y) const { return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight; }

    bool operator==(const TRect& o) const
    {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    bool operator!=(const TRect& o) const { return !(*this == o); }
};

using Rect = TRect<int>;
using RectD = TRect<double>;

} // namespace Kolvi
