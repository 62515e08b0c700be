// The fills against the reference rasteriser on random triangles, textures,
// colours and destinations: every pixel must match, and nothing outside the
// drawable area may change.

#include "RasterTestSupport.h"
#include "ReferenceRaster.h"

#include "framework/raster/RasterFillTable.h"
#include "framework/raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Kolvi;
using RasterTest::Canvas;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int TRIANGLES_PER_FILL = 1000;
constexpr int STRIPS = 1500;
#else
constexpr int TRIANGLES_PER_FILL = 2500;
constexpr int STRIPS = 3000;
#endif

// The 73 distinct fills: 16 textured and 2 gouraud per format, and none.
std::vector<unsigned> DistinctEntries()
{
    std::vector<unsigned> entries = { 0x00 };
    for (unsigned format = 0; format < 0x80; format += 0x20) {
        entries.push_back(format | 0x04);
        entries.push_back(format | 0x06);
        for (unsigned i = 0x10; i < 0x20; ++i)
            entries.push_back(format | i);
    }
    return entries;
}

class Generator {
public:
    explicit Generator(uint32_t seed)
        : mRandom(seed)
    {
    }

    uint32_t Next() { return static_cast<uint32_t>(mRandom()); }
    int Range(int low, int high) { return low + int(Next() % uint32_t(high - low + 1)); }
    bool Chance(int percent) { return Range(1, 100) <= percent; }

    uint32_t Channel()
    {
        switch (Range(0, 5)) {
        case 0:
            return 0;
        case 1:
            return 255;
        case 2:
            return uint32_t(Range(0, 12));
        case 3:
            return uint32_t(Range(230, 255));
        default:
            return Next() & 0xFF;
        }
    }

    uint32_t Colour() { return Channel() << 24 | Channel() << 16 | Channel() << 8 | Channel(); }

    // A texture whose alphas include the thresholds.
    std::vector<uint32_t> Texels(int count)
    {
        std::vector<uint32_t> texels(static_cast<size_t>(count));
        const int style = Range(0, 3);
        for (uint32_t& t : texels) {
            t = Colour();
            if (style == 0)
                t |= 0xFF000000u;
            else if (style == 1 && Chance(50))
                t = (t & 0xFFFFFF) | uint32_t(std::vector<int> { 0, 8, 9, 239, 240, 255 }[Range(0, 5)]) << 24;
        }
        return texels;
    }

    // A 16.16 position from 0 to limit pixels, often on or near whole pixels.
    int32_t Position(int limit)
    {
        int32_t whole = Range(0, limit) << 16;
        switch (Range(0, 4)) {
        case 0:
            return whole;
        case 1:
            return std::clamp(whole + Range(-3, 3) * 0x4000, 0, limit << 16);
        case 2:
            return std::clamp(whole + Range(-2, 2), 0, limit << 16);
        default:
            return std::clamp(int32_t(Next() % uint32_t((limit << 16) + 1)), 0, limit << 16);
        }
    }

    int32_t TexturePosition(int size)
    {
        switch (Range(0, 3)) {
        case 0:
            return Range(0, size) << 16;
        case 1:
            return Range(-2 * 65536, (size + 2) * 65536);
        default:
            return int32_t(Next() % uint32_t(size * 65536 + 1));
        }
    }

    RasterDrawColor DrawColour()
    {
        if (Chance(10))
            return RasterDrawColor { int(Range(239, 242)), 255, 255, 255 };
        return RasterDrawColor { int(Channel()), int(Channel()), int(Channel()), int(Channel()) };
    }

private:
    std::mt19937 mRandom;
};

struct Scene {
    int mWidth, mHeight;
    std::vector<uint32_t> mTexels;
    int mTextureWidth;
    RasterTexture mTexture;
    RasterDrawColor mColour;
    RasterFixedVertex mRecords[3];
    uint32_t mFill;
    int mPitchPad;
};

Scene MakeScene(Generator& g)
{
    Scene s;
    s.mWidth = g.Range(1, 40);
    s.mHeight = g.Range(1, 32);
    s.mTextureWidth = g.Range(1, 12);
    int textureHeight = g.Range(1, 12);
    s.mTexels = g.Texels(s.mTextureWidth * textureHeight);
    s.mTexture = RasterTest::TextureOf(s.mTexels, s.mTextureWidth);
    s.mColour = g.DrawColour();
    const bool thin = g.Chance(15);
    for (RasterFixedVertex& r : s.mRecords) {
        r.x = g.Position(s.mWidth - 1);
        r.y = g.Position(s.mHeight - 1);
        uint32_t c = g.Colour();
        r.a = int32_t((c >> 24) << 16), r.r = int32_t(c & 0xFF0000), r.g = int32_t((c & 0xFF00) << 8);
        r.b = int32_t((c & 0xFF) << 16);
        r.u = g.TexturePosition(s.mTextureWidth);
        r.v = g.TexturePosition(textureHeight);
    }
    if (thin) {
        // Slivers: two corners a hair apart, or all three on nearly one line.
        s.mRecords[1].y = std::clamp(s.mRecords[0].y + g.Range(-300, 300), 0, (s.mHeight - 1) << 16);
        if (g.Chance(50))
            s.mRecords[2].x = std::clamp(s.mRecords[0].x + g.Range(-3, 3), 0, (s.mWidth - 1) << 16);
    }
    s.mFill = g.Colour();
    s.mPitchPad = g.Range(0, 3);
    return s;
}

template <class Pixel> void Compare(unsigned index, Scene& s, int trial)
{
    Canvas<Pixel> fast(
        s.mWidth, s.mHeight, static_cast<Pixel>(s.mFill), 4, s.mPitchPad / int(sizeof(Pixel)) + 1);
    Canvas<Pixel> reference = fast, before = fast;
    const RasterFixedVertex saved[3] = { s.mRecords[0], s.mRecords[1], s.mRecords[2] };
    // A pitch that is not a whole number of pixels is rounded down.
    const int pitchSlack = s.mPitchPad % int(sizeof(Pixel));
    gRasterFillTable[index](s.mRecords, fast.Bits(), fast.Pitch() + pitchSlack, &s.mTexture, &s.mColour);
    RefRaster::Fill(index, saved, reference.Bits(), reference.Pitch(), &s.mTexture, &s.mColour);
    ASSERT_EQ(fast.All(), reference.All()) << "entry 0x" << std::hex << index << std::dec << " trial "
                                           << trial << " kernel " << GetRasterKernel();
    ASSERT_TRUE(fast.UnchangedOutside(before, 0, 0, s.mWidth - 1, s.mHeight - 1))
        << index << " trial " << trial;
}

} // namespace

TEST(RasterDifferential, EveryFillMatchesTheReference)
{
    InitRasterFillTable();
    const std::vector<unsigned> entries = DistinctEntries();
    ASSERT_EQ(entries.size(), 73u);
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        RasterTest::KernelScope scope(kernel);
        for (unsigned index : entries) {
            Generator g(0x5EED0000u + index);
            for (int trial = 0; trial < TRIANGLES_PER_FILL; ++trial) {
                Scene s = MakeScene(g);
                if (index < 0x40)
                    Compare<uint32_t>(index, s, trial);
                else
                    Compare<uint16_t>(index, s, trial);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// Spans of up to 300 pixels, which cross the staging chunks and run whole
// vector groups before their tails: every textured fill, with the triangle's
// left edge moved a pixel at a time so that each group boundary falls on
// each pixel, over destinations that are opaque or not.
TEST(RasterDifferential, LongSpansMatchTheReference)
{
    InitRasterFillTable();
    Generator g(0x10A6u);
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        RasterTest::KernelScope scope(kernel);
        for (unsigned format = 0; format < 0x80; format += 0x20) {
            for (unsigned index = format | 0x10; index < (format | 0x20); ++index) {
                for (int shift = 0; shift < 9; ++shift) {
                    Scene s;
                    s.mWidth = 300;
                    s.mHeight = 6;
                    s.mTextureWidth = 37;
                    s.mTexels = g.Texels(37 * 11);
                    s.mTexture = RasterTest::TextureOf(s.mTexels, s.mTextureWidth);
                    s.mColour = g.DrawColour();
                    const int32_t left = (shift << 16) + 0x8000;
                    const int32_t corners[3][2] = { { left, 0 }, { 299 << 16, 0x8000 }, { left, 5 << 16 } };
                    for (int k = 0; k < 3; ++k) {
                        RasterFixedVertex& r = s.mRecords[k];
                        r.x = corners[k][0];
                        r.y = corners[k][1];
                        const uint32_t c = g.Colour();
                        r.a = int32_t((c >> 24) << 16), r.r = int32_t(c & 0xFF0000),
                        r.g = int32_t((c & 0xFF00) << 8);
                        r.b = int32_t((c & 0xFF) << 16);
                        r.u = g.TexturePosition(s.mTextureWidth);
                        r.v = g.TexturePosition(11);
                    }
                    s.mFill = g.Colour() | (shift % 3 ? 0xFF000000u : 0u);
                    s.mPitchPad = shift % 4;
                    if (index < 0x40)
                        Compare<uint32_t>(index, s, shift);
                    else
                        Compare<uint16_t>(index, s, shift);
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}

namespace {

// A draw colour: white by the given chance, else any.
Color RandomDrawColour(Generator& g, int whitePercent)
{
    return g.Chance(whitePercent)
        ? Color::White
        : Color(int(g.Channel()), int(g.Channel()), int(g.Channel()), int(g.Channel()));
}

// A destination format of the pixel's size.
template <class Pixel> int RandomFormat(Generator& g)
{
    static const int formats[] = { 0x8888, 0x888, 0x565, 0x555 };
    return formats[sizeof(Pixel) == 4 ? g.Range(0, 1) : g.Range(2, 3)];
}

// The same trials at every kernel, into 32-bit pixels by the given chance
// and 16-bit ones otherwise, until the first fatal failure.
void AtEveryKernel(uint32_t seed, int trials, int widePercent, void (*wide)(Generator&, int),
    void (*narrow)(Generator&, int))
{
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        RasterTest::KernelScope scope(kernel);
        Generator g(seed);
        for (int trial = 0; trial < trials; ++trial) {
            (g.Chance(widePercent) ? wide : narrow)(g, trial);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The strip drawn through the entry point twice: into fast with the fills,
// into reference with the reference fills.
template <class Pixel>
void DrawThroughBoth(const TriVertex* vertices, int count, const RasterTextureView* texture,
    const Color& colour, const Rect& clip, int format, bool filter, bool vertexColours, Canvas<Pixel>& fast,
    Canvas<Pixel>& reference)
{
    InitRasterFillTable();
    RasterizeTriangles(
        vertices, count, texture, colour, 0, clip, fast.Bits(), fast.Pitch(), format, filter, vertexColours);
    RasterTest::TableSwap swap;
    std::copy(RefRaster::Table(), RefRaster::Table() + RASTER_VARIANT_COUNT, gRasterFillTable);
    RasterizeTriangles(vertices, count, texture, colour, 0, clip, reference.Bits(), reference.Pitch(), format,
        filter, vertexColours);
}

// A random strip through the whole entry point, with a clip rectangle that
// cuts it, drawn once through the fills and once through the reference.
template <class Pixel> void CompareStrip(Generator& g, int trial)
{
    const int width = g.Range(4, 48), height = g.Range(4, 40);
    // The clip rectangle lies inside the destination, as callers make it.
    const int clipX = g.Range(0, width - 1), clipY = g.Range(0, height - 1);
    const Rect clip(clipX, clipY, g.Range(0, width - clipX), g.Range(0, height - clipY));

    const int tw = g.Range(1, 16), th = g.Range(1, 16);
    RasterTest::TextureImage texture(g.Texels(tw * th), tw, th);

    std::vector<TriVertex> strip(size_t(g.Range(3, 7)));
    for (TriVertex& v : strip) {
        v.x = float(g.Range(-width, 2 * width)) + float(g.Range(0, 15)) / 16.0f;
        v.y = float(g.Range(-height, 2 * height)) + float(g.Range(0, 15)) / 16.0f;
        v.u = float(g.Range(-16, 80)) / 64.0f;
        v.v = float(g.Range(-16, 80)) / 64.0f;
        v.color = g.Colour();
    }
    const bool useTexture = g.Chance(75), filter = g.Chance(40), vertexColours = g.Chance(50);
    const Color colour = RandomDrawColour(g, 30);
    const int format = RandomFormat<Pixel>(g);

    Canvas<Pixel> fast(width, height, static_cast<Pixel>(g.Colour())), reference = fast, before = fast;
    DrawThroughBoth(strip.data(), int(strip.size()), useTexture ? texture.View() : nullptr, colour, clip,
        format, filter, vertexColours, fast, reference);
    ASSERT_EQ(fast.All(), reference.All()) << "strip " << trial;
    ASSERT_TRUE(fast.UnchangedOutside(
        before, clip.mX, clip.mY, clip.mX + clip.mWidth - 1, clip.mY + clip.mHeight - 1))
        << "strip " << trial;
}

} // namespace

TEST(RasterDifferential, StripsThroughTheEntryPointMatchTheReference)
{
    AtEveryKernel(0xC11Bu, STRIPS, 50, CompareStrip<uint32_t>, CompareStrip<uint16_t>);
}

namespace {

// An image part drawn through a matrix that only scales and moves it, as
// the matrix blit builds its corners: the strip (-hw, -hh), (hw, -hh),
// (-hw, hh), (hw, hh) scaled, moved and set half a pixel up and left.
template <class Pixel> void CompareScaledQuad(Generator& g, int trial)
{
    const int width = g.Range(8, 120), height = g.Range(4, 40);
    const int clipX = g.Range(0, width / 4), clipY = g.Range(0, height / 4);
    const Rect clip = g.Chance(50)
        ? Rect(0, 0, width, height)
        : Rect(clipX, clipY, g.Range(1, width - clipX), g.Range(1, height - clipY));
    const int tw = g.Range(1, 48), th = g.Range(1, 24);
    RasterTest::TextureImage texture(g.Texels(tw * th), tw, th);
    const int partX = g.Range(0, tw - 1), partY = g.Range(0, th - 1);
    const int partW = g.Range(1, tw - partX), partH = g.Range(1, th - partY);

    // Scales whole, fractional and mirrored; moves whole and fractional.
    static const float kScales[] = { 1.0f, 1.0f, 2.0f, 0.5f, -1.0f, 1.37f, 0.731f, 3.25f, -0.6f };
    const float sx = g.Chance(30) ? float(g.Range(-300, 300)) / 100.0f : kScales[g.Range(0, 8)];
    const float sy = g.Chance(30) ? float(g.Range(-300, 300)) / 100.0f : kScales[g.Range(0, 8)];
    const float tx
        = float(g.Range(-10, width + 10)) + (g.Chance(40) ? 0.0f : float(g.Range(0, 255)) / 256.0f);
    const float ty
        = float(g.Range(-10, height + 10)) + (g.Chance(40) ? 0.0f : float(g.Range(0, 255)) / 256.0f);
    const float hw = float(partW) * 0.5f, hh = float(partH) * 0.5f;
    const float uL = float(partX) / float(tw), uR = float(partX + partW) / float(tw);
    const float vT = float(partY) / float(th), vB = float(partY + partH) / float(th);
    TriVertex corners[4] = { { -hw, -hh, uL, vT, 0xFFFFFFFF }, { hw, -hh, uR, vT, 0xFFFFFFFF },
        { -hw, hh, uL, vB, 0xFFFFFFFF }, { hw, hh, uR, vB, 0xFFFFFFFF } };
    for (TriVertex& c : corners) {
        c.x = c.x * sx + tx - 0.5f;
        c.y = c.y * sy + ty - 0.5f;
    }
    const bool filter = g.Chance(30);
    const Color colour = RandomDrawColour(g, 60);
    const int format = RandomFormat<Pixel>(g);
    // Opaque destinations, as a window is, and any others.
    const uint32_t fill = g.Colour() | (g.Chance(60) ? 0xFF000000u : 0u);

    Canvas<Pixel> fast(width, height, static_cast<Pixel>(fill)), reference = fast, before = fast;
    DrawThroughBoth(corners, 4, texture.View(), colour, clip, format, filter, false, fast, reference);
    ASSERT_EQ(fast.All(), reference.All()) << "quad " << trial << " format " << std::hex << format << std::dec
                                           << " scale " << sx << " x " << sy << " filter " << filter;
    ASSERT_TRUE(fast.UnchangedOutside(
        before, clip.mX, clip.mY, clip.mX + clip.mWidth - 1, clip.mY + clip.mHeight - 1))
        << "quad " << trial;
}

} // namespace

// Image parts through matrices of translations and scales, fractional and
// mirrored ones included, into every destination format with and without
// the filter and a draw colour, at every kernel: the pixels of the
// reference fills.
TEST(RasterDifferential, ScaledAndMovedPartsMatchTheReference)
{
    AtEveryKernel(0x5CA1Eu, STRIPS / 2, 60, CompareScaledQuad<uint32_t>, CompareScaledQuad<uint16_t>);
}
