/*
 * Checks system text: its metrics, its widths and the pixels it leaves on a target. SurfaceImage
 * stands in for a drawing surface by handing out a plain pixel buffer and counting how often text
 * drawing begins and ends. Text goes from Graphics through SysFont into that buffer, and the tests
 * read the pixels back or compare them with the same text drawn directly by the underlying text
 * font. Plain images and surfaces that refuse access must stay untouched.
 */
#include "framework/fonts/SysFont.h"
#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/text/TextFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using Kolvi::Color;
using Kolvi::Graphics;
using Kolvi::Rect;
using Kolvi::SysFont;

namespace {

// An image kept on a "surface": a plain pixel buffer of one format that
// system text can be drawn into.
class SurfaceImage : public Kolvi::Image, public Kolvi::DisplayTarget {
public:
    int mBits;
    std::vector<uint8_t> mBytes;
    Kolvi::SurfacePixels mPixels;
    bool mAvailable = true;
    int mBegins = 0;
    int mEnds = 0;

    // Rows are packed without padding, so the pitch is width times bytes per pixel. mPixels points
    // into mBytes, so the vector must not be resized and the object must not be copied: a copy
    // would still point at the first one's buffer.
    SurfaceImage(int width, int height, int bits, uint32_t red, uint32_t green, uint32_t blue)
        : mBits(bits)
        , mBytes(static_cast<size_t>(width) * height * (bits / 8))
    {
        mWidth = width;
        mHeight = height;
        mPixels.mBits = mBytes.data();
        mPixels.mPitch = width * (bits / 8);
        mPixels.mWidth = width;
        mPixels.mHeight = height;
        mPixels.mBitsPerPixel = bits;
        mPixels.mRedMask = red;
        mPixels.mGreenMask = green;
        mPixels.mBlueMask = blue;
    }
    bool Check3D() override { return false; }
    // The attempt is counted and the pixels are handed out even when access is refused; only the
    // return value tells the caller whether it may draw.
    bool BeginSystemText(Kolvi::SurfacePixels& pixels) override
    {
        ++mBegins;
        pixels = mPixels;
        return mAvailable;
    }
    void EndSystemText() override { ++mEnds; }

    // Pixels are returned raw, in the surface's own format, so tests compare them with the colour
    // masks and not with Color values.
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = mBytes.data() + (static_cast<size_t>(y) * mWidth + x) * (mBits / 8);
        return mBits == 16 ? *reinterpret_cast<const uint16_t*>(p) : *reinterpret_cast<const uint32_t*>(p);
    }
    bool Blank() const
    {
        return std::all_of(mBytes.begin(), mBytes.end(), [](uint8_t b) { return b == 0; });
    }
};

// Describes the same buffer for the underlying text font, so a test can draw without SysFont. No
// pixels are copied: drawing through the result changes the image although it is passed as const.
Kolvi::TextPixels AsTextPixels(const SurfaceImage& image)
{
    Kolvi::TextPixels pixels;
    pixels.mBits = const_cast<uint8_t*>(image.mBytes.data());
    pixels.mPitch = image.mPixels.mPitch;
    pixels.mWidth = image.mWidth;
    pixels.mHeight = image.mHeight;
    pixels.mBitsPerPixel = image.mBits;
    pixels.mRedMask = image.mPixels.mRedMask;
    pixels.mGreenMask = image.mPixels.mGreenMask;
    pixels.mBlueMask = image.mPixels.mBlueMask;
    return pixels;
}

std::unique_ptr<SurfaceImage> Surface32(int width = 120, int height = 50)
{
    return std::make_unique<SurfaceImage>(width, height, 32, 0xFF0000, 0xFF00, 0xFF);
}

} // namespace

TEST(SysFont, TwelvePointsAreSixteenPixelsAndMetricsComeFromTheFace)
{
    SysFont font(nullptr, "SansSerif", 12);
    // Sizes are taken at 96 dots per inch: 12 x 96 / 72 = 16, and 10 points give 13.33, cut to 13.
    // The height is kept as a negative number.
    EXPECT_EQ(font.GetCharHeight(), -16);
    EXPECT_EQ(font.GetAscent(), font.mFontHandle->GetAscent());
    EXPECT_EQ(font.GetHeight(), font.mFontHandle->GetHeight());
    EXPECT_EQ(font.GetAscent(), 15);
    EXPECT_EQ(font.GetHeight(), 19);
    EXPECT_EQ(font.GetDescent(), 4);
    EXPECT_EQ(font.GetLineSpacing(), 19);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetLineSpacingOffset(), 0);

    SysFont tahoma(nullptr, "Tahoma", 10, 0, true);
    EXPECT_EQ(tahoma.GetCharHeight(), -13);
}

TEST(SysFont, WidthsAreTheSumOfCharacterWidths)
{
    SysFont font(nullptr, "SansSerif", 12);
    // Pairs such as "AV" and "To" are often kerned, so an equal sum shows that system text is not.
    // The two high bytes check that characters above 127 are measured the same way.
    const std::string text = "AVAWA To, 7\xE9\x80!";
    int sum = 0;
    for (char c : text)
        sum += font.CharWidth(c);
    EXPECT_EQ(font.StringWidth(text), sum);
    EXPECT_EQ(font.CharWidthKern('V', 'A'), font.CharWidth('V'));
    EXPECT_EQ(font.StringWidth(""), 0);
}

TEST(SysFont, CopiesMakeAnEqualFont)
{
    SysFont font(nullptr, "SansSerif", 14, 0, true);
    std::unique_ptr<Kolvi::Font> copy(font.Duplicate());
    EXPECT_EQ(copy->GetAscent(), font.GetAscent());
    EXPECT_EQ(copy->GetHeight(), font.GetHeight());
    EXPECT_EQ(copy->StringWidth("Copy me"), font.StringWidth("Copy me"));
    // The copy has a text font of its own, so either font can be destroyed first.
    EXPECT_NE(static_cast<SysFont*>(copy.get())->mFontHandle.get(), font.mFontHandle.get());
}

TEST(SysFont, TheCellTopIsOneBelowBaselineLessAscent)
{
    SysFont font(nullptr, "SansSerif", 12);
    auto surface = Surface32();
    Graphics g(surface.get());
    g.Translate(3, 4);
    g.SetColor(Color(255, 255, 255));
    g.SetFont(&font);
    g.DrawString("Hg", 5, 20);
    EXPECT_EQ(surface->mBegins, 1);
    EXPECT_EQ(surface->mEnds, 1);
    EXPECT_FALSE(surface->Blank());

    auto reference = Surface32();
    // The direct drawing repeats the sum by hand: x is 5 + 3 = 8, and the cell's top is 20 - 15 +
    // 1 + 4 = 10.
    font.mFontHandle->DrawString(AsTextPixels(*reference), Kolvi::TextClip { 0, 0, 120, 50 }, 8,
        20 - font.GetAscent() + 1 + 4, "Hg", 255, 255, 255);
    EXPECT_EQ(surface->mBytes, reference->mBytes);

    // The baseline falls one pixel below y: the "H" stands on row 4 + 20 + 1 - 1.
    int lowestH = -1;
    for (int y = 0; y < 50; ++y) {
        for (int x = 8; x < 8 + font.CharWidth('H'); ++x) {
            // The threshold skips faint edge pixels. Rows are visited from top to bottom, so the
            // last hit is the foot of the H.
            if ((surface->At(x, y) & 0xFF) > 128)
                lowestH = y;
        }
    }
    EXPECT_EQ(lowestH, 24);
}

TEST(SysFont, AlphaIsIgnoredAndTextIsOpaque)
{
    SysFont font(nullptr, "SansSerif", 20, 0, true);
    auto surface = Surface32();
    Graphics g(surface.get());
    g.SetFont(&font);
    // Alpha is 0 and the draw mode is not the default 0, yet fully covered pixels must come out as
    // pure red.
    g.SetColor(Color(255, 0, 0, 0));
    g.SetDrawMode(1);
    g.DrawString("IIII", 2, 30);
    uint32_t brightest = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x)
            brightest = std::max(brightest, surface->At(x, y));
    EXPECT_EQ(brightest, 0xFF0000u);
}

TEST(SysFont, TheClipIsHonouredInEveryFormat)
{
    struct Format {
        int mBits;
        uint32_t mRed;
        uint32_t mGreen;
        uint32_t mBlue;
    };
    const Format formats[] = {
        { 32, 0xFF0000, 0xFF00, 0xFF },
        { 16, 0xF800, 0x07E0, 0x1F },
        { 16, 0x7C00, 0x03E0, 0x1F },
    };
    SysFont font(nullptr, "SansSerif", 16, 0, true);
    for (const Format& f : formats) {
        SurfaceImage surface(60, 40, f.mBits, f.mRed, f.mGreen, f.mBlue);
        Graphics g(&surface);
        g.SetFont(&font);
        g.SetColor(Color::White);
        g.Translate(-4, 0);
        g.ClipRect(14, 10, 20, 12); // (10, 10, 20, 12) on the surface
        // The text starts at x = -4, left of the surface, so clipping is tested on glyphs that
        // begin outside it.
        g.DrawString("MWMWMWMWMW", 0, 25);
        int inside = 0;
        uint32_t brightest = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                const bool inClip = x >= 10 && x < 30 && y >= 10 && y < 22;
                if (inClip) {
                    inside += surface.At(x, y) != 0 ? 1 : 0;
                    brightest = std::max(brightest, surface.At(x, y));
                } else {
                    EXPECT_EQ(surface.At(x, y), 0u) << f.mBits << " " << x << "," << y;
                }
            }
        }
        // Without this, a font that drew nothing at all would pass the check on the pixels
        // outside.
        EXPECT_GT(inside, 0) << f.mBits;
        // White at full coverage sets all the bits of the three masks: 0xFFFF for the 5-6-5 format
        // and 0x7FFF for 5-5-5.
        EXPECT_EQ(brightest, f.mRed | f.mGreen | f.mBlue) << f.mBits;
    }
}

TEST(SysFont, PlainImagesAndRefusedSurfacesReceiveNothing)
{
    SysFont font(nullptr, "SansSerif", 12);
    Kolvi::MemoryImage memory;
    memory.Create(40, 20);
    Graphics onMemory(&memory);
    onMemory.SetFont(&font);
    onMemory.SetColor(Color::White);
    onMemory.DrawString("Text", 0, 15);
    const uint32_t* bits = memory.GetBits();
    EXPECT_TRUE(std::all_of(bits, bits + memory.GetPixelCount(), [](uint32_t p) { return p == 0; }));

    // A Graphics without an image must accept the call and do nothing.
    Graphics onDummy;
    onDummy.SetFont(&font);
    onDummy.DrawString("Text", 0, 15);

    auto surface = Surface32();
    surface->mAvailable = false;
    Graphics g(surface.get());
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString("Text", 0, 15);
    EXPECT_EQ(surface->mBegins, 1);
    // Begin and end are paired only when access was granted; after a refusal the end must not be
    // called.
    EXPECT_EQ(surface->mEnds, 0);
    EXPECT_TRUE(surface->Blank());
}
