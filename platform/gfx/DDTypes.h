#pragma once

#include <cstdint>
#include <string>

namespace Kolvi {

// Pixel format flags.
enum DDPixelFormatFlags : uint32_t {
    PIXEL_FORMAT_RGB = 0x1,
    PIXEL_FORMAT_PALETTE8 = 0x2,
    PIXEL_FORMAT_ALPHA_PIXELS = 0x4,
};

// How the pixels of a surface are laid out: bits per pixel and, for RGB
// formats, one mask per channel.
struct DDPixelFormat {
    uint32_t mFlags = 0;
    uint32_t mBitCount = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    uint32_t mAlphaMask = 0;

    bool operator==(const DDPixelFormat&) const = default;

    int BytesPerPixel() const { return static_cast<int>((mBitCount + 7) / 8); }
    uint32_t RgbMask() const { return mRedMask | mGreenMask | mBlueMask; }

    static DDPixelFormat X8R8G8B8();
    static DDPixelFormat R5G6B5();
    static DDPixelFormat X1R5G5B5();
    static DDPixelFormat R8G8B8(); // 24 bits
    static DDPixelFormat Palette8();
};

// A rectangle as left, top, right (exclusive), bottom (exclusive).
struct DDRect {
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;

    bool operator==(const DDRect&) const = default;
    int Width() const { return mRight - mLeft; }
    int Height() const { return mBottom - mTop; }
};

// A range of pixel values; a source key with low = high names one value.
struct DDColorKey {
    uint32_t mLow = 0;
    uint32_t mHigh = 0;
};

// Which fields of a surface description are set.
enum DDSurfaceDescFlags : uint32_t {
    SURFACE_DESC_CAPS = 0x1,
    SURFACE_DESC_HEIGHT = 0x2,
    SURFACE_DESC_WIDTH = 0x4,
    SURFACE_DESC_PITCH = 0x8,
    SURFACE_DESC_BACK_BUFFER_COUNT = 0x20,
    SURFACE_DESC_REFRESH_RATE = 0x40,
    SURFACE_DESC_ALPHA_BIT_DEPTH = 0x80,
    SURFACE_DESC_SURFACE = 0x800,
    SURFACE_DESC_PIXEL_FORMAT = 0x1000,
    SURFACE_DESC_COLOR_KEY_SRC_BLT = 0x10000,
};

// Surface capabilities.
enum DDSurfaceCaps : uint32_t {
    SURFACE_CAPS_BACK_BUFFER = 0x4,
    SURFACE_CAPS_COMPLEX = 0x8,
    SURFACE_CAPS_FLIP = 0x10,
    SURFACE_CAPS_FRONT_BUFFER = 0x20,
    SURFACE_CAPS_OFFSCREEN_PLAIN = 0x40,
    SURFACE_CAPS_PRIMARY = 0x200,
    SURFACE_CAPS_SYSTEM_MEMORY = 0x800,
    SURFACE_CAPS_TEXTURE = 0x1000,
    SURFACE_CAPS_3D_DEVICE = 0x2000,
    SURFACE_CAPS_VIDEO_MEMORY = 0x4000,
};

// Further capabilities, known only to the full description.
enum DDSurfaceCaps2 : uint32_t {
    SURFACE_CAPS2_TEXTURE_MANAGE = 0x10,
};

// The full surface description: what CreateSurface is asked for and what
// GetSurfaceDesc and Lock report.
struct DDSurfaceDesc {
    uint32_t mFlags = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mPitch = 0; // bytes from one row to the next
    int mBackBufferCount = 0;
    int mRefreshRate = 0;
    int mAlphaBitDepth = 0;
    uint32_t mReserved = 0;
    void* mSurface = nullptr; // first pixel, while locked
    DDColorKey mColorKeySrcBlt;
    DDPixelFormat mPixelFormat;
    uint32_t mCaps = 0;
    uint32_t mCaps2 = 0;
    uint32_t mTextureStage = 0;
};

// The older, shorter description: no second capability word, no texture
// stage and no colour keys.
struct DDLegacySurfaceDesc {
    uint32_t mFlags = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mPitch = 0;
    int mBackBufferCount = 0;
    int mRefreshRate = 0;
    int mAlphaBitDepth = 0;
    uint32_t mReserved = 0;
    void* mSurface = nullptr;
    DDPixelFormat mPixelFormat;
    uint32_t mCaps = 0;
};

// Blit flags.
enum DDBlitFlags : uint32_t {
    BLIT_COLOR_FILL = 0x400,
    BLIT_KEY_SRC = 0x8000,
    BLIT_WAIT = 0x1000000,
};

// Extra blit parameters; only the fill colour is used.
struct DDBltFx {
    uint32_t mSize = 0;
    uint32_t mFillColor = 0;
};

enum DDFlipFlags : uint32_t {
    FLIP_WAIT = 0x1,
};

enum DDLockFlags : uint32_t {
    SURFACE_LOCK_WAIT = 0x1,
    SURFACE_LOCK_READ_ONLY = 0x10,
    SURFACE_LOCK_WRITE_ONLY = 0x20,
};

enum DDColorKeyFlags : uint32_t {
    COLOR_KEY_SRC_BLT = 0x8,
};

enum DDCooperativeFlags : uint32_t {
    COOPERATIVE_FULLSCREEN = 0x1,
    COOPERATIVE_NORMAL = 0x8,
    COOPERATIVE_EXCLUSIVE = 0x10,
};

enum DDVerticalBlankFlags : uint32_t {
    VERTICAL_BLANK_BEGIN = 0x1,
};

// What the adapter says about itself.
struct DDDeviceIdentifier {
    std::string mDriver;
    std::string mDescription;
    uint32_t mVendorId = 0;
    uint32_t mDeviceId = 0;
    uint32_t mSubSysId = 0;
    uint32_t mRevision = 0;
    uint8_t mDeviceGuid[16] = {};
    uint32_t mDriverVersionHigh = 0;
    uint32_t mDriverVersionLow = 0;
};

} // namespace Kolvi
