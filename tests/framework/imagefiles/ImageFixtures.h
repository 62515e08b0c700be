#pragma once

// Builders of small image files for the reader tests, the benchmarks and the
// fuzzers' seed corpus. Nothing here depends on the test framework.

#include <cstdint>
#include <string>
#include <vector>

namespace KolviFixtures {

// An 18-byte TGA header and the pixels as blue, green, red, alpha bytes.
std::string MakeTGA(
    int width, int height, const std::vector<uint32_t>& pixels, int depth = 32, int descriptor = 0x28);

// A code of a hand-made LZW stream and its width in bits.
struct GifCode {
    int mCode;
    int mWidth;
};

struct GifRecipe {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mColors; // 0xRRGGBB; padded to a power of two, at least 2
    bool mLocalTable = false;
    bool mNoTable = false;
    bool mInterlaced = false;
    int mTransparentIndex = -1;
    int mMinCodeSize = 8;
    // Colour indices in stream order; encoded with LZW unless mCodes is set.
    std::vector<uint8_t> mIndices;
    std::vector<GifCode> mCodes;
    // Keep sending codes when the table is full instead of a clear code.
    bool mDeferredClear = false;
    const char* mSignature = "GIF89a";
    bool mCommentBefore = false;
};

std::string MakeGIF(const GifRecipe& recipe);

// The LZW codes (clear first, end last) for the indices.
std::vector<GifCode> EncodeLZW(const std::vector<uint8_t>& indices, int minCodeSize, bool deferredClear);

// Data sub-blocks holding the codes, least significant bit first, ended by a
// zero-length block.
std::string PackCodes(const std::vector<GifCode>& codes);

// Writes a PNG of any colour type and depth from raw row bytes (as libpng
// takes them for that type). Returns false on failure.
struct PngRecipe {
    int mWidth = 0;
    int mHeight = 0;
    int mColorType = 0;
    int mBitDepth = 8;
    bool mInterlaced = false;
    std::vector<std::vector<uint8_t>> mRows;
    std::vector<uint32_t> mPalette; // 0xRRGGBB
    std::vector<uint8_t> mTransparency; // tRNS alphas for a palette
};
bool WriteRawPNG(const std::string& path, const PngRecipe& recipe);

// A JPEG of one channel, or of four CMYK channels (written with the Adobe
// marker, inks inverted as Adobe writers store them).
bool WriteGreyJPEG(const std::string& path, int width, int height, const std::vector<uint8_t>& samples);
bool WriteCMYKJPEG(const std::string& path, int width, int height, const std::vector<uint8_t>& samples);

// Deterministic pseudo-random bytes for test pictures.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed, int modulo);

// A smooth 0xFFRRGGBB test picture.
std::vector<uint32_t> Gradient(int width, int height);

} // namespace KolviFixtures
