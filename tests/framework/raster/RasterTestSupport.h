#pragma once

#include "framework/raster/RasterFillTable.h"
#include "framework/raster/RasterKernel.h"
#include "framework/raster/RasterTypes.h"
#include "framework/raster/Rasterizer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace RasterTest {

// Texture pixels as an image hands them to the rasteriser: the view is made
// afresh on every call, so that a change to the pixels shows in its alpha flag.
class TextureImage {
public:
    TextureImage(int width, int height, uint32_t fill)
        : mWidth(width)
        , mHeight(height)
        , mPixels(size_t(width) * size_t(height), fill)
    {
    }
    TextureImage(const std::vector<uint32_t>& pixels, int width, int height)
        : mWidth(width)
        , mHeight(height)
        , mPixels(pixels)
    {
    }

    uint32_t* Bits() { return mPixels.data(); }
    const Kolvi::RasterTextureView* View()
    {
        mView.mBits = mPixels.data();
        mView.mWidth = mWidth;
        mView.mHeight = mHeight;
        mView.mHasAlpha = false;
        for (uint32_t p : mPixels)
            mView.mHasAlpha = mView.mHasAlpha || (p >> 24) != 255;
        return &mView;
    }

private:
    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;
    Kolvi::RasterTextureView mView;
};

// A destination of width x height pixels inside a border of canary pixels,
// so that a write outside the drawable area shows.
template <class Pixel> class Canvas {
public:
    static constexpr Pixel CANARY = static_cast<Pixel>(0xA5C35A3Cu);

    Canvas(int width, int height, Pixel fill, int border = 8, int pitchPad = 0)
        : mWidth(width)
        , mHeight(height)
        , mBorder(border)
        , mStride(width + 2 * border + pitchPad)
        , mPixels(size_t(mStride) * (height + 2 * border), CANARY)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                At(x, y) = fill;
    }

    void* Bits() { return &mPixels[size_t(mBorder) * mStride + mBorder]; }
    int Pitch() const { return mStride * int(sizeof(Pixel)); }
    Pixel& At(int x, int y) { return mPixels[size_t(y + mBorder) * mStride + x + mBorder]; }
    const std::vector<Pixel>& All() const { return mPixels; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Whether every pixel outside the box (x0, y0)..(x1, y1) inclusive still holds
    // what it held in `before`.
    bool UnchangedOutside(const Canvas& before, int x0, int y0, int x1, int y1) const
    {
        for (int y = -mBorder; y < mHeight + mBorder; ++y) {
            for (int x = -mBorder; x < mStride - mBorder; ++x) {
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                    continue;
                size_t i = size_t(y + mBorder) * mStride + x + mBorder;
                if (mPixels[i] != before.mPixels[i])
                    return false;
            }
        }
        return true;
    }

private:
    int mWidth;
    int mHeight;
    int mBorder;
    int mStride;
    std::vector<Pixel> mPixels;
};

inline Kolvi::RasterFixedVertex Fixed(int32_t x, int32_t y)
{
    Kolvi::RasterFixedVertex v;
    v.x = x;
    v.y = y;
    return v;
}

inline Kolvi::RasterFixedVertex Coloured(int32_t x, int32_t y, uint32_t argb)
{
    Kolvi::RasterFixedVertex v = Fixed(x, y);
    v.a = int32_t((argb >> 24) << 16);
    v.r = int32_t(argb & 0xFF0000);
    v.g = int32_t((argb & 0xFF00) << 8);
    v.b = int32_t((argb & 0xFF) << 16);
    return v;
}

inline Kolvi::RasterFixedVertex Textured(int32_t x, int32_t y, int32_t u, int32_t v)
{
    Kolvi::RasterFixedVertex r = Fixed(x, y);
    r.u = u;
    r.v = v;
    return r;
}

inline Kolvi::RasterTexture TextureOf(const std::vector<uint32_t>& texels, int width)
{
    Kolvi::RasterTexture t;
    t.bits = texels.data();
    t.width = width;
    t.height = width ? int(texels.size()) / width : 0;
    t.texelCount = uint32_t(texels.size());
    return t;
}

// Swaps the global table for the test's own and puts the real one back after.
class TableSwap {
public:
    TableSwap() { std::memcpy(mSaved, Kolvi::gRasterFillTable, sizeof(mSaved)); }
    ~TableSwap() { std::memcpy(Kolvi::gRasterFillTable, mSaved, sizeof(mSaved)); }
    TableSwap(const TableSwap&) = delete;
    TableSwap& operator=(const TableSwap&) = delete;

private:
    Kolvi::RasterFillFunction mSaved[Kolvi::RASTER_VARIANT_COUNT];
};

// A table whose entries record what they were called with.
struct SpyCall {
    unsigned mIndex = 0;
    std::array<Kolvi::RasterFixedVertex, 3> mVertices;
    void* mBits = nullptr;
    int mPitch = 0;
    Kolvi::RasterTexture mTexture;
    Kolvi::RasterDrawColor mColour;
};

// Every kernel this processor can run, scalar first.
inline std::vector<Kolvi::RasterKernel> AvailableKernels()
{
    std::vector<Kolvi::RasterKernel> kernels;
    for (int k = Kolvi::RASTER_KERNEL_SCALAR; k <= Kolvi::GetBestRasterKernel(); ++k)
        kernels.push_back(static_cast<Kolvi::RasterKernel>(k));
    return kernels;
}

// Runs with one kernel and puts the previous one back after.
class KernelScope {
public:
    explicit KernelScope(Kolvi::RasterKernel kernel)
        : mSaved(Kolvi::GetRasterKernel())
    {
        Kolvi::SetRasterKernel(kernel);
    }
    ~KernelScope() { Kolvi::SetRasterKernel(mSaved); }
    KernelScope(const KernelScope&) = delete;
    KernelScope& operator=(const KernelScope&) = delete;

private:
    Kolvi::RasterKernel mSaved;
};

std::vector<SpyCall>& SpyCalls();
void InstallSpyTable();

} // namespace RasterTest
