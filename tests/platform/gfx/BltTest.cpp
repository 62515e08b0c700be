/*
 * Tests Blt between surfaces: exact and stretched copies, colour keys, fills, refused rectangles,
 * overlap, locks, recording, and clipping to a window on the primary. Most tests paint a source
 * whose value depends on the pixel's place, blit it and read the destination back, so a shifted or
 * wrongly sampled pixel shows as a different number. Expected zeros rely on a new surface starting
 * out with zero pixels. BltTest makes its device in SetUp, while the clipper test uses GfxTest
 * directly because it sets the desktop size and client origin before making one.
 */
#include "GfxTestSupport.h"

using namespace Kolvi;
using KolviTest::GfxTest;
using KolviTest::Held;
using KolviTest::PaintSurface;
using KolviTest::ReadPixel;
using KolviTest::SurfacePixels;

namespace {

// A step right adds 0x010203 and a step down 0x100701, so neighbours differ in all three colour
// bytes: (3, 4) gives 0x030609 + 0x401C04 = 0x43220D. The mask keeps the top byte zero, which the
// comparisons with ReadPixel count on.
uint32_t Pattern(int x, int y)
{
    return static_cast<uint32_t>(x * 0x010203 + y * 0x100701) & 0xFFFFFF;
}

class BltTest : public GfxTest {
protected:
    void SetUp() override { MakeDevice(); }
};

} // namespace

TEST_F(BltTest, ASameSizeCopyIsExact)
{
    Held<DDSurface> src;
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(src, 40, 30), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 50, 40), GFX_OK);
    PaintSurface(src.Get(), Pattern);
    // Right and bottom edges are exclusive, so both rectangles are 20 by 15 and nothing is scaled.
    // The first target pixel (10, 20) takes source (3, 4), and the last one, (29, 34), takes
    // source (22, 18).
    const DDRect from { 3, 4, 23, 19 };
    const DDRect to { 10, 20, 30, 35 };
    ASSERT_EQ(dst->Blt(&to, src.Get(), &from, BLIT_WAIT, nullptr), GFX_OK);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 20 && y < 35;
            // Pixels outside the target must still be zero, which catches a copy that is a row or
            // column too large.
            const uint32_t want = inside ? Pattern(x - 10 + 3, y - 20 + 4) : 0;
            ASSERT_EQ(ReadPixel(dst.Get(), x, y), want) << x << "," << y;
        }
    }
}

TEST_F(BltTest, ANullRectangleIsTheWholeSurfaceIn565Too)
{
    const DDPixelFormat format = DDPixelFormat::R5G6B5();
    Held<DDSurface> src;
    Held<DDSurface> dst;
    // Thirteen 16-bit pixels make 26 bytes, not a multiple of four, so a copy that works in whole
    // 32-bit words would get the row ends wrong.
    ASSERT_EQ(MakeSurface(src, 13, 7, &format), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 13, 7, &format), GFX_OK);
    PaintSurface(src.Get(), [](int x, int y) { return static_cast<uint32_t>((x * 977 + y * 31) & 0xFFFF); });
    ASSERT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    EXPECT_EQ(SurfacePixels(dst.Get()), SurfacePixels(src.Get()));
}

TEST_F(BltTest, AStretchSamplesTheNearestPixelIn1616FixedPoint)
{
    Held<DDSurface> src;
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(src, 10, 10), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 20, 20), GFX_OK);
    PaintSurface(src.Get(), Pattern);
    // 2x: step 32768, destination column i samples source column i / 2.
    ASSERT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(ReadPixel(dst.Get(), x, y), Pattern(x / 2, y / 2));
    }

    // 7 -> 3 columns from x = 1: step = 7 * 65536 / 3 = 152917, columns
    // (65536 + i * 152917) >> 16 = 1, 3, 5; rows 4 -> 5: step 52428.
    Held<DDSurface> small;
    ASSERT_EQ(MakeSurface(small, 3, 5), GFX_OK);
    const DDRect from { 1, 2, 8, 6 };
    ASSERT_EQ(small->Blt(nullptr, src.Get(), &from, BLIT_WAIT, nullptr), GFX_OK);
    const int cols[3] = { 1, 3, 5 };
    // The fraction is cut off, not rounded. Column 2 is 371370 / 65536 = 5.67 and reads 5; row 1
    // is 183500 / 65536 = 2.8 and reads 2, which is why row 2 appears twice.
    const int rows[5] = { 2, 2, 3, 4, 5 }; // (131072 + j * 52428) >> 16
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ReadPixel(small.Get(), i, j), Pattern(cols[i], rows[j])) << i << "," << j;
    }
}

TEST_F(BltTest, KeySrcSkipsExactlyThePixelsWhoseRgbBitsEqualTheKey)
{
    Held<DDSurface> src;
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(src, 4, 1), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 4, 1), GFX_OK);
    // The key's colour with another top byte still matches; one bit off does not.
    const uint32_t values[4] = { 0x00123456, 0xFF123456, 0x00123457, 0x00ABCDEF };
    PaintSurface(src.Get(), [&](int x, int) { return values[x]; });
    // The grey is not among the source values, so finding it again proves that a pixel was skipped
    // and not written with zero.
    PaintSurface(dst.Get(), [](int, int) { return 0x00777777u; });
    const DDColorKey key { 0x123456, 0x123456 };
    ASSERT_EQ(src->SetColorKey(COLOR_KEY_SRC_BLT, &key), GFX_OK);
    ASSERT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT | BLIT_KEY_SRC, nullptr), GFX_OK);
    EXPECT_EQ(ReadPixel(dst.Get(), 0, 0), 0x00777777u);
    EXPECT_EQ(ReadPixel(dst.Get(), 1, 0), 0x00777777u);
    EXPECT_EQ(ReadPixel(dst.Get(), 2, 0), 0x00123457u);
    EXPECT_EQ(ReadPixel(dst.Get(), 3, 0), 0x00ABCDEFu);

    // Without the flag the key plays no part.
    ASSERT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    // The same pixel was skipped a moment ago with the key still set on the source, so the flag on
    // the call decides, not the presence of a key.
    EXPECT_EQ(ReadPixel(dst.Get(), 0, 0), 0x00123456u);

    // A key flag without a key is refused.
    ASSERT_EQ(src->SetColorKey(COLOR_KEY_SRC_BLT, nullptr), GFX_OK);
    EXPECT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT | BLIT_KEY_SRC, nullptr), GFX_ERR_NO_COLOR_KEY);
}

TEST_F(BltTest, KeySrcIn565ComparesTheSixteenBitValue)
{
    const DDPixelFormat format = DDPixelFormat::R5G6B5();
    Held<DDSurface> src;
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(src, 3, 1, &format), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 6, 2, &format), GFX_OK);
    // The first value is the key. The last differs from it only in the lowest blue bit, so it must
    // be drawn.
    const uint32_t values[3] = { 0xF81F, 0x07E0, 0xF81E };
    PaintSurface(src.Get(), [&](int x, int) { return values[x]; });
    const DDColorKey key { 0xF81F, 0xF81F };
    src->SetColorKey(COLOR_KEY_SRC_BLT, &key);
    // Stretched and keyed at once.
    ASSERT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT | BLIT_KEY_SRC, nullptr), GFX_OK);
    // The step is 3 * 65536 / 6 = 32768, so each source column covers two target columns. Columns
    // 0 and 1 sample the keyed pixel and keep the surface's zero, which shows that the key is
    // tested on the sampled source pixel. The single source row serves both target rows.
    const uint32_t want[6] = { 0, 0, 0x07E0, 0x07E0, 0xF81E, 0xF81E };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(ReadPixel(dst.Get(), x, y), want[x]);
    }
}

TEST_F(BltTest, InvalidRectanglesAreRefusedAndNothingIsWritten)
{
    Held<DDSurface> src;
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(src, 8, 8), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 8, 8), GFX_OK);
    PaintSurface(src.Get(), [](int, int) { return 0x00FFFFFFu; });
    const DDRect good { 0, 0, 4, 4 };
    const DDRect bad[] = {
        { -1, 0, 3, 4 }, // left of the surface
        { 0, -2, 4, 2 }, // above
        { 5, 0, 9, 4 }, // past the right edge
        { 0, 5, 4, 9 }, // past the bottom
        { 3, 0, 3, 4 }, // empty
        { 4, 4, 2, 2 }, // inverted
        { 0, 0, 0x7FFFFFFF, 4 }, // absurd
    };
    // The other rectangle of each call is valid, so a refusal can come only from the bad one. Each
    // is tried as the target and as the source, because both sides need the check.
    for (const DDRect& rect : bad) {
        EXPECT_EQ(dst->Blt(&rect, src.Get(), &good, BLIT_WAIT, nullptr), GFX_ERR_INVALID_RECT);
        EXPECT_EQ(dst->Blt(&good, src.Get(), &rect, BLIT_WAIT, nullptr), GFX_ERR_INVALID_RECT);
    }
    // The source is all white, so even one pixel written before a refusal would be seen here.
    for (uint32_t v : SurfacePixels(dst.Get()))
        ASSERT_EQ(v, 0u);
}

TEST_F(BltTest, ColourFillFormatMismatchAndMissingSource)
{
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(dst, 5, 5), GFX_OK);
    DDBltFx fx;
    fx.mFillColor = 0x00102030;
    // Covers columns 1 and 2 and rows 1 to 3: (2, 3) is the last pixel filled, and (3, 3) lies
    // just past the exclusive right edge.
    const DDRect area { 1, 1, 3, 4 };
    ASSERT_EQ(dst->Blt(&area, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
    EXPECT_EQ(ReadPixel(dst.Get(), 1, 1), 0x00102030u);
    EXPECT_EQ(ReadPixel(dst.Get(), 2, 3), 0x00102030u);
    EXPECT_EQ(ReadPixel(dst.Get(), 3, 3), 0u);
    // Without the fill flag a missing source is an error, neither a fill nor a silent success.
    EXPECT_EQ(dst->Blt(&area, nullptr, nullptr, BLIT_WAIT, nullptr), GFX_ERR_INVALID_PARAMS);

    const DDPixelFormat format = DDPixelFormat::R5G6B5();
    Held<DDSurface> other;
    ASSERT_EQ(MakeSurface(other, 5, 5, &format), GFX_OK);
    // Both surfaces are 5 by 5, so only the pixel format can be the reason: Blt refuses to convert
    // between the two.
    EXPECT_EQ(dst->Blt(nullptr, other.Get(), nullptr, BLIT_WAIT, nullptr), GFX_ERR_INVALID_PIXEL_FORMAT);
}

TEST_F(BltTest, OverlappingCopiesWithinOneSurfaceReadTheOldPixels)
{
    Held<DDSurface> surface;
    ASSERT_EQ(MakeSurface(surface, 10, 1), GFX_OK);
    PaintSurface(surface.Get(), [](int x, int) { return static_cast<uint32_t>(x + 1); });
    const DDRect from { 0, 0, 6, 1 };
    const DDRect to { 2, 0, 8, 1 };
    ASSERT_EQ(surface->Blt(&to, surface.Get(), &from, BLIT_WAIT, nullptr), GFX_OK);
    // Columns 0 to 5 move to 2 to 7. Copying in place from left to right would read columns
    // already overwritten and give 1, 2, 1, 2, 1, 2, 1, 2, so the copy has to act as if it read
    // the whole source first. Columns 8 and 9 are outside the target.
    const std::vector<uint32_t> want { 1, 2, 1, 2, 3, 4, 5, 6, 9, 10 };
    EXPECT_EQ(SurfacePixels(surface.Get()), want);
}

TEST_F(BltTest, ABlitIntoALockedSurfaceIsBusyForTheLocker)
{
    Held<DDSurface> src;
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(src, 4, 4), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 4, 4), GFX_OK);
    DDSurfaceDesc desc;
    ASSERT_EQ(dst->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_OK);
    // A lock on either side refuses the blit even with BLIT_WAIT. The caller holds the lock
    // itself, so waiting for it would never end.
    EXPECT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT, nullptr), GFX_ERR_SURFACE_BUSY);
    EXPECT_EQ(src->Blt(nullptr, dst.Get(), nullptr, BLIT_WAIT, nullptr), GFX_ERR_SURFACE_BUSY);
    dst->Unlock(nullptr);
    EXPECT_EQ(dst->Blt(nullptr, src.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
}

TEST_F(BltTest, TheRecordingNamesSurfacesRectanglesAndFlags)
{
    Held<DDSurface> src;
    Held<DDSurface> dst;
    ASSERT_EQ(MakeSurface(src, 4, 4), GFX_OK);
    ASSERT_EQ(MakeSurface(dst, 4, 4), GFX_OK);
    src->SetName("Source");
    dst->SetName("Target");
    const DDColorKey key { 1, 1 };
    src->SetColorKey(COLOR_KEY_SRC_BLT, &key);
    // Switched on after the surfaces are set up, so the only line recorded is the blit's. A null
    // source rectangle is written out as the full surface, (0,0,4,4).
    mAdapter->SetRecording(true);
    const DDRect part { 1, 1, 3, 3 };
    dst->Blt(&part, src.Get(), nullptr, BLIT_WAIT | BLIT_KEY_SRC, nullptr);
    const std::vector<std::string> lines = mAdapter->TakeRecording();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Blt Source->Target (0,0,4,4)->(1,1,3,3) KEYSRC WAIT");
}

TEST_F(GfxTest, AClipperBoundToAWindowKeepsBlitsOntoThePrimaryInsideTheScreen)
{
    // A 320 x 240 client area at (900, 700) of a 1024 x 768 desktop: only
    // (900, 700) to (1024, 768) of it is on the screen.
    mAdapter->GetConfig().mDesktopWidth = 1024;
    mAdapter->GetConfig().mDesktopHeight = 768;
    mAdapter->GetConfig().mClientOriginX = 900;
    mAdapter->GetConfig().mClientOriginY = 700;
    MakeDevice(true, 320, 240);
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary), GFX_OK);
    Held<DDSurface> frame;
    ASSERT_EQ(MakeSurface(frame, 320, 240), GFX_OK);
    PaintSurface(frame.Get(), Pattern);
    // The corner is 900 + 320 = 1220 and 700 + 240 = 940, beyond the screen. Without a clipper
    // that is refused like any rectangle that leaves the surface; the same call must succeed once
    // the clipper is set.
    const DDRect client { 900, 700, 1220, 940 };
    EXPECT_EQ(primary->Blt(&client, frame.Get(), nullptr, BLIT_WAIT, nullptr), GFX_ERR_INVALID_RECT);

    Held<DDClipper> clipper;
    ASSERT_EQ(mDevice->CreateClipper(0, clipper.Out()), GFX_OK);
    ASSERT_EQ(clipper->SetWindow(mWindow.get()), GFX_OK);
    ASSERT_EQ(primary->SetClipper(clipper.Get()), GFX_OK);
    ReleaseDDObject(clipper.mObject); // the surface keeps its own reference

    ASSERT_EQ(primary->Blt(&client, frame.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    EXPECT_EQ(ReadPixel(primary.Get(), 900, 700), Pattern(0, 0));
    // The visible part is 1024 - 900 = 124 by 768 - 700 = 68 pixels, so its last pixel shows frame
    // pixel (123, 67). The copy is cut, not squeezed into the space that is left.
    EXPECT_EQ(ReadPixel(primary.Get(), 1023, 767), Pattern(123, 67));
    EXPECT_EQ(ReadPixel(primary.Get(), 899, 700), 0u);
    EXPECT_EQ(ReadPixel(primary.Get(), 900, 699), 0u);
    // The screen holds the same pixel with an opaque top byte. Its rows are 1024 long, so 767 full
    // rows plus 1023 is the bottom right corner.
    EXPECT_EQ(Screen()->GetPixels()[static_cast<size_t>(767) * 1024 + 1023], 0xFF000000u | Pattern(123, 67));

    // Outside the client area nothing is written, and that is no failure.
    const DDRect elsewhere { 10, 10, 330, 250 };
    EXPECT_EQ(primary->Blt(&elsewhere, frame.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    EXPECT_EQ(ReadPixel(primary.Get(), 10, 10), 0u);

    // A stretched copy samples as the whole copy would; a fill is cut too.
    Held<DDSurface> half;
    ASSERT_EQ(MakeSurface(half, 160, 120), GFX_OK);
    PaintSurface(half.Get(), Pattern);
    ASSERT_EQ(primary->Blt(&client, half.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    // Offsets count from the client corner, at the scale of the uncut copy: 123 / 2 = 61 and 67 /
    // 2 = 33. Likewise (901, 703) is offset (1, 3) and reads source (0, 1). Working out the step
    // from the cut rectangle would change both.
    EXPECT_EQ(ReadPixel(primary.Get(), 1023, 767), Pattern(61, 33));
    EXPECT_EQ(ReadPixel(primary.Get(), 901, 703), Pattern(0, 1));
    DDBltFx fx;
    fx.mFillColor = 0x00ABCDEF;
    const DDRect fill { 1000, 760, 1100, 800 };
    ASSERT_EQ(primary->Blt(&fill, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
    EXPECT_EQ(ReadPixel(primary.Get(), 1023, 767), 0x00ABCDEFu);
    // The fill is cut to (1000, 760) to (1024, 768). Column 999 is just left of it and keeps the
    // stretched copy, since 99 / 2 = 49 and 67 / 2 = 33.
    EXPECT_EQ(ReadPixel(primary.Get(), 999, 767), Pattern(49, 33));

    // An empty or inverted rectangle is still refused; a source is never cut.
    const DDRect inverted { 1000, 760, 990, 765 };
    EXPECT_EQ(primary->Blt(&inverted, frame.Get(), nullptr, BLIT_WAIT, nullptr), GFX_ERR_INVALID_RECT);
    // Reaches column 1064 of a surface 1024 wide. The clipper on the primary applies when it is
    // the target; as a source the rectangle must fit entirely, even though the size matches the
    // box.
    const DDRect pastTheScreen { 1000, 700, 1064, 764 };
    const DDRect box { 0, 0, 64, 64 };
    Held<DDSurface> save;
    ASSERT_EQ(MakeSurface(save, 64, 64), GFX_OK);
    EXPECT_EQ(save->Blt(&box, primary.Get(), &pastTheScreen, BLIT_WAIT, nullptr), GFX_ERR_INVALID_RECT);
}
