#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Kolvi::ImageLib {

// A decoded image file: width x height 0xAARRGGBB words from the top row.
// mPixels is owned: it comes from AllocatePixels (std::calloc, so the pages of
// a large image stay untouched until written) and the destructor frees it
// with std::free. Whoever borrows it sets it back to null before the image goes.
class Image {
public:
    int mWidth = 0;
    int mHeight = 0;
    uint32_t* mPixels = nullptr;

    Image() = default;
    // Allocates width x height zeroed pixels.
    Image(int width, int height);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() const { return mPixels; }

    // count zeroed words for mPixels; null when out of memory.
    static uint32_t* AllocatePixels(size_t count);
};

// Files claiming a side longer than MAX_IMAGE_SIDE, or more pixels than
// MAX_IMAGE_PIXELS (256 MB of words), are refused by every reader.
constexpr int MAX_IMAGE_SIDE = 16384;
constexpr size_t MAX_IMAGE_PIXELS = size_t(1) << 26;

// True for a size every reader accepts: both sides 1..MAX_IMAGE_SIDE and at
// most MAX_IMAGE_PIXELS pixels.
bool IsAcceptableSize(long width, long height);

// The colour of an image that exists only as a separate alpha image.
extern std::atomic<uint32_t> gAlphaImageColor;

// Finds name with or without its extension (".tga", ".jpg", ".png", ".gif",
// in that order) and optionally merges a separate "_" alpha image into it.
// The caller owns the result; null when nothing was found.
Image* GetImage(const std::string& name, bool lookForAlphaImage);

Image* ReadTGA(const std::string& fileName);
Image* ReadJPEG(const std::string& fileName);
Image* ReadPNG(const std::string& fileName);
Image* ReadGIF(const std::string& fileName);

bool WritePNG(const std::string& fileName, Image* image);
bool WriteJPEG(const std::string& fileName, Image* image);

// The readers on an open stream, positioned at the file's start; the stream
// stays open. The file readers above open, call these and close.
Image* ReadTGAStream(std::FILE* file);
Image* ReadJPEGStream(std::FILE* file);
Image* ReadPNGStream(std::FILE* file);
Image* ReadGIFStream(std::FILE* file);

} // namespace Kolvi::ImageLib
