/*
 * Checks what Graphics::DrawString leaves on a display image, pixel for pixel. Some tests draw
 * through a Graphics, have the font's own handle draw the same string into a plain buffer of the
 * surface's layout, and compare the two as raw values in the surface's format. The others cover a
 * colour with zero alpha, a surface already locked, a lock that is refused, and images that must
 * receive no text. SurfaceValues reads through locks of its own, so a test that has locked an
 * image must unlock it first.
 */
#include "DisplayFixture.h"

#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "platform/text/TextFont.h"

#include <gtest/gtest.h>

using namespace Kolvi;

namespace {

// The text drawn straight into a buffer of the surface's format: what the
// surface must hold afterwards.
std::vector<uint32_t> Reference(const SysFont& font, const DDSurfaceDesc& layout, int x, int top,
    const std::string& text, const Rect& clip, uint32_t background)
{
    // Graphics is bypassed here, so the caller passes x and top in surface coordinates with the
    // translation already added, and top is the upper edge of the cell, not the baseline. The
    // colour is fixed at 255, 255, 0, so only text drawn in that yellow can match.
    const int width = layout.mWidth;
    const int height = layout.mHeight;
    const int bytes = static_cast<int>(layout.mPixelFormat.mBitCount / 8);
    std::vector<uint8_t> buffer(static_cast<size_t>(width) * height * bytes);
    for (int i = 0; i < width * height; ++i) {
        // The background is a raw value in the surface's format, not ARGB; at two bytes per pixel
        // only its low 16 bits are stored.
        if (bytes == 2)
            reinterpret_cast<uint16_t*>(buffer.data())[i] = static_cast<uint16_t>(background);
        else
            reinterpret_cast<uint32_t*>(buffer.data())[i] = background;
    }
    TextPixels pixels;
    pixels.mBits = buffer.data();
    // Rows are packed without padding, which is what lets the loops before and after the drawing
    // treat the buffer as one run of width * height pixels.
    pixels.mPitch = width * bytes;
    pixels.mWidth = width;
    pixels.mHeight = height;
    pixels.mBitsPerPixel = bytes * 8;
    pixels.mRedMask = layout.mPixelFormat.mRedMask;
    pixels.mGreenMask = layout.mPixelFormat.mGreenMask;
    pixels.mBlueMask = layout.mPixelFormat.mBlueMask;
    font.mFontHandle->DrawString(
        pixels, TextClip { clip.mX, clip.mY, clip.mWidth, clip.mHeight }, x, top, text, 255, 255, 0);
    std::vector<uint32_t> values(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i)
        values[i] = bytes == 2 ? reinterpret_cast<uint16_t*>(buffer.data())[i]
                               : reinterpret_cast<uint32_t*>(buffer.data())[i];
    return values;
}

std::vector<uint32_t> SurfaceValues(DDSurface* surface)
{
    // Values are stored row by row, so pixel (x, y) is at y * width + x. Every pixel is read under
    // a separate lock, and one that cannot be locked comes back as 0xDEADBEEF.
    std::vector<uint32_t> values;
    for (int y = 0; y < surface->GetHeight(); ++y)
        for (int x = 0; x < surface->GetWidth(); ++x)
            values.push_back(SurfacePixel(surface, x, y));
    return values;
}

DDSurfaceDesc Layout(DDSurface* surface)
{
    DDSurfaceDesc desc;
    surface->GetSurfaceDesc(desc);
    return desc;
}

} // namespace

TEST(DDImageText, TheTopOfTheCellIsTheBaselineLessTheAscentPlusOnePlusTheTranslation)
{
    const DDPixelFormat formats[]
        = { DDPixelFormat::X8R8G8B8(), DDPixelFormat::R5G6B5(), DDPixelFormat::X1R5G5B5() };
    for (const DDPixelFormat& format : formats) {
        DisplayFixture f(format);
        SysFont font(nullptr, "SansSerif", 12);
        auto image = f.Filled(0xFF000000, 80, 40);
        Graphics g(image.get());
        g.Translate(3, 4);
        g.SetFont(&font);
        g.SetColor(Color(255, 255, 0));
        g.DrawString("Hg", 5, 20);

        // This has to stop the test on failure, since the steps below dereference the surface.
        ASSERT_NE(image->mSurface, nullptr);
        // The surface is now the master copy of the pixels.
        EXPECT_EQ(image->mBits, nullptr);
        // The translation (3, 4) turns x into 5 + 3 = 8. With an ascent of 12, for example, the
        // top would be 20 - 12 + 1 + 4 = 13.
        const std::vector<uint32_t> expected = Reference(
            font, Layout(image->mSurface), 8, 20 - font.GetAscent() + 1 + 4, "Hg", g.mClipRect, 0);
        EXPECT_EQ(SurfaceValues(image->mSurface), expected) << format.mBitCount;
        // Guards against a blank reference, which a DrawString that drew nothing would match.
        EXPECT_NE(expected, std::vector<uint32_t>(expected.size(), 0u));
    }
}

TEST(DDImageText, TheBackgroundShowsThroughAndTheClipIsHonouredInEveryFormat)
{
    struct Case {
        DDPixelFormat mFormat;
        uint32_t mBackground; // 0xFF204060 on the surface
    };
    // The backgrounds are 0x204060 cut down to each format. In 5-6-5 the channels become 4, 16 and
    // 12, giving 0x2000 + 0x200 + 0xC = 0x220C; in 5-5-5 they become 4, 8 and 12, giving 0x1000 +
    // 0x100 + 0xC = 0x110C.
    const Case cases[] = { { DDPixelFormat::X8R8G8B8(), 0x00204060u }, { DDPixelFormat::R5G6B5(), 0x220Cu },
        { DDPixelFormat::X1R5G5B5(), 0x110Cu } };
    for (const Case& c : cases) {
        DisplayFixture f(c.mFormat);
        SysFont font(nullptr, "SansSerif", 16, 0, true);
        auto image = f.Filled(0xFF204060, 60, 40);
        Graphics g(image.get());
        g.SetFont(&font);
        g.SetColor(Color(255, 255, 0));
        g.ClipRect(10, 10, 20, 12);
        // The string starts at x 0, left of the clip, so the left edge of the clip has to cut it.
        g.DrawString("MWMWMWMW", 0, 25);
        const std::vector<uint32_t> expected = Reference(font, Layout(image->mSurface), 0,
            25 - font.GetAscent() + 1, "MWMWMWMW", Rect(10, 10, 20, 12), c.mBackground);
        const std::vector<uint32_t> drawn = SurfaceValues(image->mSurface);
        EXPECT_EQ(drawn, expected) << c.mFormat.mBitCount;
        int changed = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                // The right and bottom edges are exclusive: the clip covers columns 10 to 29 and
                // rows 10 to 21, 240 pixels in all.
                const bool inClip = x >= 10 && x < 30 && y >= 10 && y < 22;
                if (!inClip)
                    ASSERT_EQ(drawn[y * 60 + x], c.mBackground) << x << "," << y;
                else
                    changed += drawn[y * 60 + x] != c.mBackground ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 0);
        EXPECT_LT(changed, 20 * 12); // glyphs, not a filled box
    }
}

TEST(DDImageText, AColourWithAlphaZeroStillDrawsOpaqueText)
{
    DisplayFixture f;
    SysFont font(nullptr, "SansSerif", 20, 0, true);
    auto opaque = f.Filled(0xFF000000, 80, 40);
    auto clear = f.Filled(0xFF000000, 80, 40);
    for (DDImage* image : { opaque.get(), clear.get() }) {
        Graphics g(image);
        g.SetFont(&font);
        // The two images differ only in the alpha of the colour, so any difference between the
        // surfaces comes from it.
        g.SetColor(Color(255, 255, 0, image == clear.get() ? 0 : 255));
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        g.DrawString("IIII", 2, 30);
    }
    EXPECT_EQ(SurfaceValues(clear->mSurface), SurfaceValues(opaque->mSurface));
    uint32_t brightest = 0;
    for (uint32_t value : SurfaceValues(clear->mSurface))
        brightest = std::max(brightest, value);
    // On a black background a partly covered pixel has a smaller value than full yellow, so the
    // maximum reaches 0x00FFFF00 only if some pixel took the colour at full strength.
    EXPECT_EQ(brightest, 0x00FFFF00u);
}

TEST(DDImageText, ASurfaceLockedBeforeTheTextIsLockedAgainAfterIt)
{
    DisplayFixture f;
    SysFont font(nullptr, "SansSerif", 12);
    auto image = f.Filled(0xFF000000, 60, 30);
    ASSERT_TRUE(image->LockSurface());
    Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString("Lock", 2, 20);
    EXPECT_EQ(image->mLockCount, 1);
    ASSERT_NE(image->mLockedSurfaceDesc.mBits, nullptr);
    // Still held by this thread, and the text is in the locked pixels.
    DDSurfaceDesc desc;
    // A second lock is refused as busy only while the first is held, so this checks the surface
    // itself and not just the image's count.
    EXPECT_EQ(image->mSurface->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_ERR_SURFACE_BUSY);
    bool lit = false;
    for (int y = 0; y < 30 && !lit; ++y) {
        // The pixels are read through the lock the image already holds, because SurfacePixel would
        // be refused here. Reading them as 32-bit values relies on the fixture's default X8R8G8B8
        // format.
        const auto* row
            = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(image->mLockedSurfaceDesc.mBits)
                + y * image->mLockedSurfaceDesc.mPitch);
        for (int x = 0; x < 60 && !lit; ++x)
            lit = row[x] != 0;
    }
    EXPECT_TRUE(lit);
    EXPECT_TRUE(image->UnlockSurface());
}

TEST(DDImageText, ARefusedSurfaceDrawsNothingAndKeepsTheLockState)
{
    DisplayFixture f;
    SysFont font(nullptr, "SansSerif", 12);
    auto image = f.Filled(0xFF000000, 60, 30);
    ASSERT_TRUE(image->LockSurface());
    // The fault is set up after LockSurface has succeeded, so that it meets a lock attempted
    // during DrawString and not the one above.
    f.mAdapter->GetFaults().Inject(DDCALL_LOCK, GFX_ERR_SURFACE_LOST, 0, 1);
    Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString("Lost", 2, 20);
    EXPECT_EQ(image->mLockCount, 1);
    // The lock must be given up before SurfaceValues, whose own locks would otherwise fail and
    // yield 0xDEADBEEF instead of 0.
    EXPECT_TRUE(image->UnlockSurface());
    for (uint32_t value : SurfaceValues(image->mSurface))
        ASSERT_EQ(value, 0u);
}

TEST(DDImageText, APlainMemoryImageOrTheDummyImageReceivesNothing)
{
    DisplayFixture f;
    SysFont font(nullptr, "SansSerif", 12);
    MemoryImage memory;
    std::vector<uint32_t> black(40 * 20, 0xFF000000u);
    memory.SetBits(black.data(), 40, 20);
    // Taken after SetBits, so that only a change made by the drawing can show up in the
    // comparison.
    const int changes = memory.mChangeCount;
    Graphics g(&memory);
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString("Text", 2, 15);
    EXPECT_EQ(memory.mChangeCount, changes);
    EXPECT_EQ(std::vector<uint32_t>(memory.GetBits(), memory.GetBits() + 800), black);

    // A Graphics built without an image has gDummyImage as its destination, as the check below
    // confirms.
    Graphics dummy;
    dummy.SetFont(&font);
    dummy.DrawString("Text", 2, 15);
    EXPECT_EQ(dummy.mDestImage, &gDummyImage);

    // A translucent display image cannot have a surface: no text either.
    auto translucent = f.Filled(0x80000000, 40, 20);
    Graphics t(translucent.get());
    t.SetFont(&font);
    t.DrawString("Text", 2, 15);
    EXPECT_EQ(translucent->mSurface, nullptr);
    EXPECT_EQ(translucent->mBits[0], 0x80000000u);
}
