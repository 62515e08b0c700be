#include "platform/gfx/DDSurface.h"

#include <cstring>
#include <vector>

// The pixel work of DDSurface::Blt: colour fill, same-size copy and the
// nearest-sample stretch, with or without the source colour key.

namespace Kolvi {

namespace {

template <int N> uint32_t GetPixel(const uint8_t* p)
{
    if constexpr (N == 1) {
        return p[0];
    } else if constexpr (N == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (N == 3) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
            | static_cast<uint32_t>(p[2]) << 16;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int N> void PutPixel(uint8_t* p, uint32_t v)
{
    if constexpr (N == 1) {
        p[0] = static_cast<uint8_t>(v);
    } else if constexpr (N == 2) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (N == 3) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

struct PixelArea {
    uint8_t* mFirst; // the area's top-left pixel
    int mPitch;
};

struct SourceArea {
    const uint8_t* mBase; // pixel (0, 0) of the source
    int mPitch;
    DDRect mRect;
};

struct KeyTest {
    bool mOn = false;
    uint32_t mMask = 0;
    uint32_t mLow = 0;
    uint32_t mHigh = 0;

    bool Skips(uint32_t v) const
    {
        const uint32_t m = v & mMask;
        return mOn && m >= mLow && m <= mHigh;
    }
};

template <int N> void Fill(PixelArea dest, int width, int height, uint32_t value)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dest.mFirst + static_cast<size_t>(y) * dest.mPitch;
        for (int x = 0; x < width; ++x)
            PutPixel<N>(row + x * N, value);
    }
}

// The destination rectangle of a blit and the part of it that is written
// (a clipper may leave the rest out).
struct DestArea {
    PixelArea mVisible; // the visible part's top-left pixel
    int mWidth; // of the whole rectangle
    int mHeight;
    int mSkipX; // where the visible part starts inside the rectangle
    int mSkipY;
    int mVisibleWidth;
    int mVisibleHeight;
};

// Destination pixel (i, j) of the whole rectangle takes source column
// (x0 + i * stepX) >> 16 and row (y0 + j * stepY) >> 16, positions and steps
// in 16.16 fixed point; only the visible pixels are worked out.
template <int N> void Sample(const DestArea& dest, const SourceArea& src, const KeyTest& key)
{
    const int sw = src.mRect.Width();
    const int sh = src.mRect.Height();
    const int32_t stepX = static_cast<int32_t>((static_cast<int64_t>(sw) << 16) / dest.mWidth);
    const int32_t stepY = static_cast<int32_t>((static_cast<int64_t>(sh) << 16) / dest.mHeight);
    // Every position stays inside the source; only the skipped stretch needs
    // the wider type.
    const int32_t x0 = static_cast<int32_t>(
        static_cast<int64_t>(src.mRect.mLeft) * 65536 + static_cast<int64_t>(dest.mSkipX) * stepX);
    int32_t fy = static_cast<int32_t>(
        static_cast<int64_t>(src.mRect.mTop) * 65536 + static_cast<int64_t>(dest.mSkipY) * stepY);
    for (int j = 0; j < dest.mVisibleHeight; ++j, fy += stepY) {
        const uint8_t* srcRow = src.mBase + static_cast<size_t>(fy >> 16) * src.mPitch;
        uint8_t* row = dest.mVisible.mFirst + static_cast<size_t>(j) * dest.mVisible.mPitch;
        int32_t fx = x0;
        for (int i = 0; i < dest.mVisibleWidth; ++i, fx += stepX) {
            const uint32_t v = GetPixel<N>(srcRow + (fx >> 16) * N);
            if (!key.Skips(v))
                PutPixel<N>(row + i * N, v);
        }
    }
}

template <int N> void Copy(const DestArea& dest, const SourceArea& src, const KeyTest& key)
{
    if (dest.mWidth != src.mRect.Width() || dest.mHeight != src.mRect.Height() || key.mOn) {
        Sample<N>(dest, src, key);
        return;
    }
    for (int y = 0; y < dest.mVisibleHeight; ++y) {
        const uint8_t* from = src.mBase + static_cast<size_t>(src.mRect.mTop + dest.mSkipY + y) * src.mPitch
            + static_cast<size_t>(src.mRect.mLeft + dest.mSkipX) * N;
        std::memmove(dest.mVisible.mFirst + static_cast<size_t>(y) * dest.mVisible.mPitch, from,
            static_cast<size_t>(dest.mVisibleWidth) * N);
    }
}

template <int N> void Run(const DestArea& dest, const SourceArea* src, const KeyTest& key, uint32_t fillValue)
{
    if (src == nullptr)
        Fill<N>(dest.mVisible, dest.mVisibleWidth, dest.mVisibleHeight, fillValue);
    else
        Copy<N>(dest, *src, key);
}

} // namespace

GfxResult DDSurface::BlitLocked(const DDRect& dest, const DDRect& visible, DDSurface* source, const DDRect& src,
    uint32_t flags, const DDBltFx* fx)
{
    const int bytes = mFormat.BytesPerPixel();
    const DestArea area { { mPixels.get() + static_cast<size_t>(visible.mTop) * mPitch
                                + static_cast<size_t>(visible.mLeft) * bytes,
                              mPitch },
        dest.Width(), dest.Height(), visible.mLeft - dest.mLeft, visible.mTop - dest.mTop, visible.Width(),
        visible.Height() };
    KeyTest key;
    SourceArea from {};
    std::vector<uint8_t> copy;
    if (source != nullptr) {
        if ((flags & BLIT_KEY_SRC) != 0) {
            std::lock_guard<std::mutex> lock(source->mMutex);
            if (!source->mHasSrcKey)
                return GFX_ERR_NO_COLOR_KEY;
            key.mOn = true;
            key.mMask = (mFormat.mFlags & PIXEL_FORMAT_RGB) != 0 ? mFormat.RgbMask() : 0xFFu;
            key.mLow = source->mSrcKey.mLow & key.mMask;
            key.mHigh = source->mSrcKey.mHigh & key.mMask;
        }
        from = { source->mPixels.get(), source->mPitch, src };
        if (source == this) {
            // The areas may overlap: take the source part out first.
            const int rowBytes = src.Width() * bytes;
            copy.resize(static_cast<size_t>(rowBytes) * src.Height());
            for (int y = 0; y < src.Height(); ++y) {
                std::memcpy(copy.data() + static_cast<size_t>(y) * rowBytes,
                    mPixels.get() + static_cast<size_t>(src.mTop + y) * mPitch
                        + static_cast<size_t>(src.mLeft) * bytes,
                    static_cast<size_t>(rowBytes));
            }
            from = { copy.data(), rowBytes, DDRect { 0, 0, src.Width(), src.Height() } };
        }
    }
    const SourceArea* fromPtr = source != nullptr ? &from : nullptr;
    const uint32_t fill = fx != nullptr ? fx->mFillColor : 0;
    switch (bytes) {
    case 1:
        Run<1>(area, fromPtr, key, fill);
        break;
    case 2:
        Run<2>(area, fromPtr, key, fill);
        break;
    case 3:
        Run<3>(area, fromPtr, key, fill);
        break;
    case 4:
        Run<4>(area, fromPtr, key, fill);
        break;
    default:
        return GFX_ERR_INVALID_PIXEL_FORMAT;
    }
    return GFX_OK;
}

} // namespace Kolvi
