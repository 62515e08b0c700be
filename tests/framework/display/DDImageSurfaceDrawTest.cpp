#include "DisplayFixture.h"
#include "KernelLevels.h"
#include "SurfaceTestSupport.h"

#include "framework/display/DDImage3D.h"
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

using DrawReference::Pixels;
using Kolvi::Color;
using Kolvi::DDImage;
using Kolvi::DDPixelFormat;
using Kolvi::Rect;
using Kolvi::RectD;
using namespace SurfaceReference;
using DrawTest::KernelLevels;
using DrawTest::KernelLevelScope;
using DrawTest::LevelName;

namespace {

struct DisplayFormat {
    DDPixelFormat mPixelFormat;
    Format mFormat;
};

std::vector<DisplayFormat> DisplayFormats()
{
    return { { DDPixelFormat::R5G6B5(), Format565() }, { DDPixelFormat::X8R8G8B8(), Format888() },
        { DDPixelFormat::X1R5G5B5(), Format555() } };
}

// The image's surface as it stands, as a reference surface of the format.
Surface ReadSurface(DDImage& image, const Format& format)
{
    Surface s(format, image.mWidth, image.mHeight);
    EXPECT_TRUE(image.LockSurface());
    const Kolvi::SurfacePixels& pixels = image.mLockedSurfaceDesc;
    for (int y = 0; y < image.mHeight; ++y) {
        const uint8_t* row
            = static_cast<const uint8_t*>(pixels.mBits) + static_cast<size_t>(y) * pixels.mPitch;
        for (int x = 0; x < image.mWidth; ++x) {
            uint32_t v = 0;
            std::memcpy(
                &v, row + static_cast<size_t>(x) * (format.mBitsPerPixel / 8), format.mBitsPerPixel / 8);
            s.Set(x, y, v);
        }
    }
    image.UnlockSurface();
    return s;
}

std::unique_ptr<Kolvi::MemoryImage> Memory(const Pixels& pixels)
{
    auto image = std::make_unique<Kolvi::MemoryImage>();
    DrawTest::Load(*image, pixels);
    return image;
}

} // namespace

TEST(DDImageSurfaceDraw, FillsAndLinesThroughTheDispatch)
{
    DisplayFixture f565(DDPixelFormat::R5G6B5());
    auto image = f565.Filled(0xFF000000, 10, 10);
    image->FillRect(Rect(0, 0, 3, 3), Color::White, Kolvi::DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixel(image->mSurface, 1, 1), 0xFFFFu);
    image->DrawLine(4, 4, 9, 7, Color::White, Kolvi::DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixel(image->mSurface, 4, 4), 0xF7DEu);
    EXPECT_EQ(image->mBits, nullptr); // the surface is the only copy now

    DisplayFixture f32;
    auto image32 = f32.Filled(0xFF000000, 10, 10);
    image32->FillRect(Rect(0, 0, 3, 3), Color::White, Kolvi::DRAWMODE_NORMAL);
    image32->DrawLine(4, 4, 9, 7, Color::White, Kolvi::DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixel(image32->mSurface, 1, 1), 0x00FEFEFEu);
    EXPECT_EQ(SurfacePixel(image32->mSurface, 4, 4), 0x00FEFEFEu);
    image32->FillRect(Rect(0, 0, 3, 3), Color(255, 255, 255, 0), Kolvi::DRAWMODE_ADDITIVE);
    EXPECT_EQ(SurfacePixel(image32->mSurface, 1, 1), 0x00FEFEFEu);
    image32->FillRect(Rect(0, 0, 3, 3), Color::White, Kolvi::DRAWMODE_ADDITIVE);
    EXPECT_EQ(SurfacePixel(image32->mSurface, 1, 1), 0x00FFFFFFu);
}

TEST(DDImageSurfaceDraw, ClearSourcesThroughEachBlitCase)
{
    for (const DisplayFormat& format : DisplayFormats()) {
        DisplayFixture f(format.mPixelFormat);
        auto dest = f.Filled(0xFF345678, 8, 8);
        ASSERT_TRUE(dest->CreateSurface());
        Surface before = ReadSurface(*dest, format.mFormat);
        auto clear = Memory(DrawTest::Uniform(4, 4, 0x00FFFFFF));
        // Case 2 leaves the clear pixels out, case 3 skips their runs.
        dest->Blit(clear.get(), 2, 2, Rect(0, 0, 4, 4), Color::White, Kolvi::DRAWMODE_NORMAL);
        dest->Blit(clear.get(), 2, 2, Rect(0, 0, 4, 4), Color(20, 40, 60, 200), Kolvi::DRAWMODE_NORMAL);
        dest->BlitMirrored(clear.get(), 2, 2, Rect(0, 0, 4, 4), Color::White, Kolvi::DRAWMODE_NORMAL);
        EXPECT_EQ(SurfaceReference::FirstDifference(ReadSurface(*dest, format.mFormat), before), "")
            << format.mFormat.mName;
        // The volatile case blends every pixel: the colour channels stay.
        clear->SetVolatile(true);
        dest->Blit(clear.get(), 2, 2, Rect(0, 0, 4, 4), Color::White, Kolvi::DRAWMODE_NORMAL);
        uint32_t rgb = format.mFormat.mMask[0] | format.mFormat.mMask[1] | format.mFormat.mMask[2];
        EXPECT_EQ(SurfacePixel(dest->mSurface, 3, 3), before.Get(3, 3) & rgb) << format.mFormat.mName;
    }
}

TEST(DDImageSurfaceDraw, StretchesSampleTheNearestColumn)
{
    DisplayFixture f;
    auto dest = f.Filled(0xFF000000, 20, 20);
    Pixels labelled = DrawTest::Uniform(10, 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            labelled.At(x, y) = 0xFF000000u | static_cast<uint32_t>(20 * x) << 16;
    auto source = Memory(labelled);
    dest->BlitStretched(source.get(), Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(5, 0, 15, 20),
        Color::White, Kolvi::DRAWMODE_NORMAL, true);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 4, 3), 0u);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 5, 3), 0xFF280000u); // source column 2
    EXPECT_EQ(SurfacePixel(dest->mSurface, 6, 3), 0xFF3C0000u); // source column 3
    EXPECT_EQ(SurfacePixel(dest->mSurface, 19, 3), 0xFFB40000u);

    auto mirrored = f.Filled(0xFF000000, 20, 20);
    mirrored->BlitStretchedMirrored(source.get(), Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(5, 0, 15, 20),
        Color::White, Kolvi::DRAWMODE_NORMAL, true);
    EXPECT_EQ(SurfacePixel(mirrored->mSurface, 19, 3), 0xFF000000u); // source column 0
    EXPECT_EQ(SurfacePixel(mirrored->mSurface, 5, 3), 0xFF8C0000u); // source column 7
}

TEST(DDImageSurfaceDraw, DrawModeTwoStretchesAdditivelyButMirrorsNothing)
{
    DisplayFixture f;
    auto source = Memory(DrawTest::Uniform(2, 2, 0xFF404040));
    auto dest = f.Filled(0xFF101010, 4, 4);
    dest->BlitStretched(
        source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White, 2, true);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 3, 3), 0x00505050u);
    dest->BlitMirrored(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 2);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 0, 0), 0x00505050u);
    dest->BlitMirrored(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, Kolvi::DRAWMODE_ADDITIVE);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 0, 0), 0x00909090u);
}

TEST(DDImageSurfaceDraw, FilteredStretchOntoATransparentImageDrawsInMemory)
{
    DisplayFixture f;
    std::vector<uint32_t> pixels(8 * 8, 0xFF000000u);
    pixels[63] = 0; // one transparent pixel
    auto dest = f.Image(pixels, 8, 8);
    auto source = Memory(DrawTest::Uniform(4, 4, 0xFFFFFFFF));
    dest->BlitStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White,
        Kolvi::DRAWMODE_NORMAL, false);
    EXPECT_EQ(dest->mSurface, nullptr);
    ASSERT_NE(dest->mBits, nullptr);
    EXPECT_EQ(dest->mBits[0], 0xFFFEFEFEu); // the memory image's blend
    EXPECT_EQ(dest->mBits[63], 0u);

    // Onto an opaque image it goes through a temporary (white comes out as
    // 0xFFFEFEFE there) and the image's blit, where the colour applies:
    // (0xFE0000 x 255 >> 8) AND 0xFF0000.
    auto opaque = f.Filled(0xFF000000, 8, 8);
    opaque->BlitStretched(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8),
        Color(255, 0, 0, 255), Kolvi::DRAWMODE_NORMAL, false);
    EXPECT_EQ(SurfacePixel(opaque->mSurface, 4, 4), 0x00FD0000u);
    EXPECT_EQ(opaque->mBits, nullptr);
}

TEST(DDImageSurfaceDraw, AFastStretchOntoATranslucentImageDrawsInItsPixels)
{
    DisplayFixture f;
    auto dest = f.Filled(0x80000000, 4, 4);
    auto source = Memory(DrawTest::Uniform(2, 2, 0xFFFFFFFF));
    dest->BlitStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White,
        Kolvi::DRAWMODE_NORMAL, true);
    EXPECT_EQ(dest->mSurface, nullptr);
    ASSERT_NE(dest->mBits, nullptr);
    EXPECT_EQ(dest->mBits[5], 0xFFFEFEFEu);
}

TEST(DDImageSurfaceDraw, HardwareStretchKeepsTheCallersLock)
{
    DisplayFixture f;
    auto dest = f.Filled(0xFF000000, 8, 8);
    auto source = f.Filled(0xFF00FF00, 2, 2);
    ASSERT_TRUE(source->CreateSurface());
    ASSERT_TRUE(dest->LockSurface());
    f.mAdapter->SetRecording(true);
    dest->BlitStretched(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White,
        Kolvi::DRAWMODE_NORMAL, true);
    std::vector<std::string> calls = f.mAdapter->TakeRecording();
    EXPECT_TRUE(std::any_of(
        calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Blt ", 0) == 0; }));
    EXPECT_EQ(dest->mLockCount, 1);
    ASSERT_NE(dest->mLockedSurfaceDesc.mBits, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(dest->mLockedSurfaceDesc.mBits)[0] & 0xFFFFFF, 0x00FF00u);
    EXPECT_TRUE(dest->UnlockSurface());
    EXPECT_EQ(dest->mBits, nullptr);
}

TEST(DDImageSurfaceDraw, RotatedGreyOverBlackAndWhite)
{
    DisplayFixture f;
    auto grey = Memory(DrawTest::Uniform(5, 4, 0xFF808080));
    for (uint32_t under : { 0xFF000000u, 0xFFFFFFFFu }) {
        auto dest = f.Filled(under, 12, 10);
        dest->BlitRotated(grey.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 0, 0.0, 0, 0);
        EXPECT_EQ(SurfacePixel(dest->mSurface, 5, 3), under == 0xFF000000u ? 0x7F7F7Fu : 0x808080u);
        EXPECT_EQ(SurfacePixel(dest->mSurface, 3, 3), under & 0xFFFFFF); // first column not drawn
        EXPECT_EQ(dest->mBits, nullptr);
    }
    // The sub-pixel blit is the rotated one at angle 0.
    auto dest = f.Filled(0xFF000000, 12, 10);
    dest->BlitSubpixel(grey.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 0);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 5, 3), 0x7F7F7Fu);
}

TEST(DDImageSurfaceDraw, RotatedTakesTheMemoryPathOrNoneAtAll)
{
    DisplayFixture f;
    auto white = Memory(DrawTest::Uniform(5, 4, 0xFFFFFFFF));
    // A destination with transparent pixels: the memory image's rule.
    std::vector<uint32_t> pixels(12 * 10, 0xFF000000u);
    pixels[0] = 0;
    auto transparent = f.Image(pixels, 12, 10);
    transparent->BlitRotated(
        white.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 0, 0.0, 0, 0);
    EXPECT_EQ(transparent->mSurface, nullptr);
    ASSERT_NE(transparent->mBits, nullptr);
    EXPECT_EQ(transparent->mBits[3 * 12 + 5], 0xFFFDFDFDu);

    // 3D on, the image not the draw surface: also memory.
    auto opaque = f.Filled(0xFF000000, 12, 10);
    f.mDisplay->mIs3D = true;
    opaque->BlitRotated(white.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 0, 0.0, 0, 0);
    f.mDisplay->mIs3D = false;
    EXPECT_EQ(opaque->mSurface, nullptr);
    EXPECT_EQ(opaque->mBits[3 * 12 + 5], 0xFFFDFDFDu);

    // Video memory only: the call is ignored.
    auto screen = f.Filled(0xFF000000, 12, 10);
    ASSERT_TRUE(screen->CreateSurface());
    screen->mVideoMemoryOnly = true;
    screen->BlitRotated(white.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 0, 0.0, 0, 0);
    screen->FillRect(Rect(0, 0, 12, 10), Color::White, Kolvi::DRAWMODE_NORMAL);
    screen->mVideoMemoryOnly = false;
    EXPECT_EQ(SurfacePixel(screen->mSurface, 5, 3), 0u);
}

TEST(DDImageSurfaceDraw, AllClearTapsRewriteThePixels)
{
    DisplayFixture f;
    auto clear = Memory(DrawTest::Uniform(5, 4, 0x00FFFFFF));
    auto dest = f.Filled(0xFF123456, 12, 10);
    dest->BlitRotated(clear.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 0, 0.0, 0, 0);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 5, 3), 0x00123456u);
    dest->BlitRotated(clear.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 1, 0.0, 0, 0);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 5, 3), 0x00123456u);
}

TEST(DDImageSurfaceDraw, AdditiveRotatedWhiteScalesBy255Over256)
{
    DisplayFixture f;
    auto source = Memory(DrawTest::Uniform(5, 4, 0xFFC8C8C8));
    auto dest = f.Filled(0xFF000000, 12, 10);
    dest->BlitRotated(source.get(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 1, 0.0, 0, 0);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 5, 3) >> 16, 197u);
}

// Everything through the image's drawing slots against the reference, on
// opaque destinations of each display format.
TEST(DDImageSurfaceDrawDifferential, TheSlotsMatchTheReference)
{
    DrawReference::Material random(1205);
    for (const DisplayFormat& format : DisplayFormats()) {
        DisplayFixture f(format.mPixelFormat);
        for (int round = 0; round < 60; ++round) {
            int w = random.Between(2, 30), h = random.Between(2, 20);
            Pixels start = random.Picture(w, h);
            for (uint32_t& p : start.mWords)
                p |= 0xFF000000;
            auto dest = f.Image(start.mWords, w, h);
            ASSERT_TRUE(dest->CreateSurface());
            Surface want = ReadSurface(*dest, format.mFormat);
            int sw = random.Between(2, 16), sh = random.Between(2, 12);
            Pixels picture = random.Picture(sw, sh);
            if (random.Next(4) == 0) {
                for (uint32_t& p : picture.mWords)
                    p = (p >> 24) == 0 ? 0 : (p | 0xFF000000); // no translucent pixels
            }
            auto source = Memory(picture);
            source->AnalyzeAlpha();
            Rect sr = random.Part(sw, sh);
            Color c = random.Next(3) == 0 ? Color::White : random.Colour();
            int mode = random.Next(2);
            int op = random.Next(6);
            switch (op) {
            case 0: {
                Rect r = random.Part(w, h);
                dest->FillRect(r, c, mode);
                (mode == 0 ? Fill : FillAdditive)(want, r, c);
                break;
            }
            case 1: {
                double x1 = random.Unit() * w, y1 = random.Unit() * h, x2 = random.Unit() * w,
                       y2 = random.Unit() * h;
                if (x1 == x2 || y1 == y2)
                    continue;
                dest->DrawLine(x1, y1, x2, y2, c, mode);
                Line(want, x1, y1, x2, y2, c, mode == 1);
                break;
            }
            case 2:
            case 3: {
                if (sr.mWidth > w || sr.mHeight > h)
                    continue;
                int x = random.Between(0, w - sr.mWidth), y = random.Between(0, h - sr.mHeight);
                if (op == 2) {
                    dest->Blit(source.get(), x, y, sr, c, mode);
                    if (mode == 1)
                        BlitAdditive(want, picture, x, y, sr, c, false);
                    else if (!source->mHasAlpha && c == Color::White)
                        BlitCopy(want, picture, x, y, sr, source->mHasTrans);
                    else
                        BlitNormal(want, picture, x, y, sr, c, false);
                } else {
                    dest->BlitMirrored(source.get(), x, y, sr, c, mode);
                    (mode == 1 ? BlitAdditive : BlitNormal)(want, picture, x, y, sr, c, true);
                }
                break;
            }
            case 4: {
                if (sr.mWidth <= 0 || sr.mHeight <= 0)
                    continue;
                Rect destRect(random.Between(-4, w), random.Between(-4, h), random.Between(1, 40),
                    random.Between(1, 30));
                Rect clip = random.Part(w, h);
                bool mirrored = random.Next(2) == 0;
                RectD srcPart;
                Rect destClip;
                bool any = mirrored ? Kolvi::ClipStretchRectsMirrored(sr, clip, destRect, srcPart, destClip)
                                    : Kolvi::ClipStretchRects(sr, clip, destRect, srcPart, destClip);
                if (mirrored)
                    dest->BlitStretchedMirrored(source.get(), destRect, sr, clip, c, mode, true);
                else
                    dest->BlitStretched(source.get(), destRect, sr, clip, c, mode, true);
                if (any && destClip.mWidth > 0 && destClip.mHeight > 0)
                    Stretch(want, picture, destClip, srcPart, c, mode == 1, mirrored);
                break;
            }
            default: {
                float x = static_cast<float>(random.Unit() * w - sr.mWidth / 2.0);
                float y = static_cast<float>(random.Unit() * h - sr.mHeight / 2.0);
                double angle = (random.Unit() - 0.5) * 7;
                float cx = static_cast<float>(sr.mWidth / 2.0), cy = static_cast<float>(sr.mHeight / 2.0);
                Rect clip = random.Part(w, h);
                dest->BlitRotated(source.get(), x, y, sr, clip, c, mode, angle, cx, cy);
                Rotated(want, picture, x, y, sr, clip, c, mode, angle, cx, cy);
                break;
            }
            }
            ASSERT_EQ(SurfaceReference::FirstDifference(ReadSurface(*dest, format.mFormat), want), "")
                << format.mFormat.mName << " round " << round << " op " << op << " mode " << mode;
        }
    }
}

// The filtered stretch onto a surface: by rows at the vector levels against
// the whole temporary image the scalar level draws through, on each display
// format, plain, coloured and additive, from 32-bit and palettized sources,
// partly past the image's edges and clipped.
TEST(DDImageSurfaceDrawDifferential, FilteredStretchRowsMatchTheTemporaryImage)
{
    DrawReference::Material random(4242);
    for (const DisplayFormat& format : DisplayFormats()) {
        DisplayFixture f(format.mPixelFormat);
        for (int round = 0; round < 40; ++round) {
            int w = random.Between(8, 70), h = random.Between(8, 50);
            Pixels start = random.Picture(w, h);
            for (uint32_t& p : start.mWords)
                p |= 0xFF000000;
            int sw = random.Between(1, 40), sh = random.Between(1, 30);
            Pixels picture = round % 4 == 3 ? random.FewColours(sw, sh, 40) : random.Picture(sw, sh);
            if (round % 5 == 0) {
                for (uint32_t& p : picture.mWords)
                    p = (p >> 24) == 0 ? 0 : (p | 0xFF000000); // no translucent pixels
            }
            Rect sr = random.Part(sw, sh);
            if (sr.mWidth == 0 || sr.mHeight == 0)
                sr = Rect(0, 0, sw, sh);
            Rect destRect(random.Between(-6, w - 2), random.Between(-6, h - 2), random.Between(1, 90),
                random.Between(1, 60));
            Rect clip = random.Part(w, h);
            Color c = random.Next(3) == 0 ? Color::White : random.Colour();
            int mode = random.Next(3) == 0 ? Kolvi::DRAWMODE_ADDITIVE : Kolvi::DRAWMODE_NORMAL;
            auto drawn = [&](Kolvi::PixelKernelLevel level) {
                KernelLevelScope scope(level);
                auto source = Memory(picture);
                if (round % 4 == 3) {
                    EXPECT_TRUE(source->Palettize());
                }
                auto dest = f.Image(start.mWords, w, h);
                EXPECT_TRUE(dest->CreateSurface());
                dest->BlitStretched(source.get(), destRect, sr, clip, c, mode, false);
                return ReadSurface(*dest, format.mFormat);
            };
            Surface want = drawn(Kolvi::PIXELKERNEL_SCALAR);
            for (Kolvi::PixelKernelLevel level : KernelLevels()) {
                ASSERT_EQ(SurfaceReference::FirstDifference(drawn(level), want), "")
                    << format.mFormat.mName << " round " << round << " " << LevelName(level);
            }
        }
    }
}
