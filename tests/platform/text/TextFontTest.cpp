/*
 * Checks how fonts are chosen, measured and drawn into caller-owned pixel memory. A TextFontDesc
 * goes into TextFont::Create, which returns an object even when no font could be loaded; IsLoaded
 * tells the two apart. The drawing tests wrap a Buffer's storage in a TextPixels view, call
 * DrawString with a clip, and then inspect single pixels. Exact metrics such as ascent 15 and
 * descent 4 depend on the font files in use, so replacing those files means updating the numbers.
 */
#include "platform/text/TextFont.h"

#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <vector>

using Kolvi::TextClip;
using Kolvi::TextFont;
using Kolvi::TextFontDesc;
using Kolvi::TextPixels;

namespace {

TextFontDesc Desc(int pointSize, bool bold = false, bool underline = false)
{
    TextFontDesc desc;
    desc.mFace = "SansSerif";
    desc.mPointSize = pointSize;
    desc.mBold = bold;
    desc.mUnderline = underline;
    return desc;
}

// A small pixel buffer of one format.
struct Buffer {
    int mWidth;
    int mHeight;
    int mBits;
    std::vector<uint8_t> mBytes;
    TextPixels mPixels;

    // mPixels.mBits points into this object's own mBytes, so the vector must not be resized and a
    // Buffer should be used where it is built: a copy's mPixels would still refer to the first
    // object's memory. The masks describe the channels within each pixel value, and fill is
    // written to every pixel.
    Buffer(int width, int height, int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t fill = 0)
        : mWidth(width)
        , mHeight(height)
        , mBits(bits)
        , mBytes(static_cast<size_t>(width) * height * (bits / 8))
    {
        mPixels.mBits = mBytes.data();
        // Rows are packed without padding. At and Set rely on this, as they compute offsets from
        // mWidth and not from the pitch.
        mPixels.mPitch = width * (bits / 8);
        mPixels.mWidth = width;
        mPixels.mHeight = height;
        mPixels.mBitsPerPixel = bits;
        mPixels.mRedMask = red;
        mPixels.mGreenMask = green;
        mPixels.mBlueMask = blue;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, fill);
    }
    uint32_t At(int x, int y) const
    {
        // For example, pixel (10, 5) of an 80-wide 32-bit buffer lies at (5 * 80 + 10) * 4 = byte
        // 1640. Coordinates are not checked, so callers must stay inside the buffer.
        const uint8_t* p = mBytes.data() + (static_cast<size_t>(y) * mWidth + x) * (mBits / 8);
        // Any depth other than 16 is read as 32 bits, so only these two depths may be used with
        // this struct.
        return mBits == 16 ? *reinterpret_cast<const uint16_t*>(p) : *reinterpret_cast<const uint32_t*>(p);
    }
    void Set(int x, int y, uint32_t value)
    {
        uint8_t* p = mBytes.data() + (static_cast<size_t>(y) * mWidth + x) * (mBits / 8);
        if (mBits == 16)
            *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(value);
        else
            *reinterpret_cast<uint32_t*>(p) = value;
    }
};

} // namespace

TEST(TextFont, PointsBecomePixelsAtNinetySixDots)
{
    EXPECT_EQ(Kolvi::MulDivRound(12, 96, 72), 16);
    EXPECT_EQ(Kolvi::MulDivRound(10, 96, 72), 13);
    EXPECT_EQ(Kolvi::MulDivRound(11, 96, 72), 15); // 14.67 rounds up
    EXPECT_EQ(Kolvi::MulDivRound(-12, 96, 72), -16);
    // Exact halves round away from zero: 1.5 becomes 2 and -1.5 becomes -2. A zero divisor yields
    // -1 instead of a division fault.
    EXPECT_EQ(Kolvi::MulDivRound(3, 1, 2), 2);
    EXPECT_EQ(Kolvi::MulDivRound(-3, 1, 2), -2);
    EXPECT_EQ(Kolvi::MulDivRound(5, 5, 0), -1);

    auto font = TextFont::Create(Desc(12));
    EXPECT_EQ(font->GetPixelSize(), 16);
    // Negative as in the Windows font convention, where a negative height means the character
    // height and a positive one the cell height.
    EXPECT_EQ(font->GetCharHeight(), -16);
}

TEST(TextFont, FaceNamesResolveToTheStandInFiles)
{
    EXPECT_EQ(Kolvi::TextFontFileName("SansSerif", false, false), "DejaVuSans.ttf");
    EXPECT_EQ(Kolvi::TextFontFileName("Tahoma", true, false), "DejaVuSans-Bold.ttf");
    // Face names match without regard to case, and a name that is not known, such as "Anything"
    // below, falls back to the sans-serif family.
    EXPECT_EQ(Kolvi::TextFontFileName("tahoma", false, true), "DejaVuSans-Oblique.ttf");
    EXPECT_EQ(Kolvi::TextFontFileName("Anything", true, true), "DejaVuSans-BoldOblique.ttf");
    EXPECT_EQ(Kolvi::TextFontFileName("Courier New", false, false), "DejaVuSansMono.ttf");
    EXPECT_EQ(Kolvi::TextFontFileName("Times New Roman", false, true), "DejaVuSerif-Italic.ttf");
}

TEST(TextFont, BytesAreWindows1252)
{
    EXPECT_EQ(Kolvi::Cp1252ToCodePoint('A'), 0x41u);
    EXPECT_EQ(Kolvi::Cp1252ToCodePoint(0x80), 0x20ACu);
    // 0x81 has no character in Windows-1252 and passes through unchanged, whereas most of its
    // neighbours between 0x80 and 0x9F map to code points elsewhere.
    EXPECT_EQ(Kolvi::Cp1252ToCodePoint(0x81), 0x81u);
    EXPECT_EQ(Kolvi::Cp1252ToCodePoint(0x92), 0x2019u);
    EXPECT_EQ(Kolvi::Cp1252ToCodePoint(0x9F), 0x178u);
    EXPECT_EQ(Kolvi::Cp1252ToCodePoint(0xE9), 0xE9u);

    auto font = TextFont::Create(Desc(12));
    EXPECT_GT(font->GetAdvance(0x80), 0); // the euro sign exists in the face
    EXPECT_GT(font->GetAdvance(0xE9), 0);
    EXPECT_EQ(font->GetAdvance('\n'), 0);
}

TEST(TextFont, MetricsAndAdditiveWidths)
{
    auto font = TextFont::Create(Desc(12));
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_EQ(font->GetAscent(), 15);
    EXPECT_EQ(font->GetDescent(), 4);
    EXPECT_EQ(font->GetHeight(), 19);
    // Holds pairs such as "AV" and "Wa" that kerning would pull together. The width must still
    // equal the plain sum of advances, so callers can measure text piece by piece and add the
    // results.
    const std::string text = "AVATAR Wave, 1234!";
    int sum = 0;
    for (char c : text)
        sum += font->GetAdvance(static_cast<uint8_t>(c));
    EXPECT_EQ(font->MeasureString(text), sum);
    EXPECT_GT(sum, 0);

    auto bold = TextFont::Create(Desc(12, true));
    EXPECT_GT(bold->MeasureString("mmmm"), font->MeasureString("mmmm"));
}

TEST(TextFont, AMissingFontMeasuresZeroAndDrawsNothing)
{
    TextFontDesc desc = Desc(12);
    // A folder that does not exist makes loading fail. Measuring and drawing must still be
    // callable on such a font and have no effect.
    desc.mFontFolder = "/nonexistent/fonts";
    auto font = TextFont::Create(desc);
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_EQ(font->MeasureString("abc"), 0);
    EXPECT_EQ(font->GetAscent(), 0);
    Buffer buffer(20, 20, 32, 0xFF0000, 0xFF00, 0xFF);
    font->DrawString(buffer.mPixels, TextClip { 0, 0, 20, 20 }, 0, 0, "abc", 255, 255, 255);
    for (uint8_t byte : buffer.mBytes)
        EXPECT_EQ(byte, 0);

    // Zero, negative and absurdly large sizes end in the same unloaded state, still without a null
    // pointer.
    EXPECT_FALSE(TextFont::Create(Desc(0))->IsLoaded());
    EXPECT_FALSE(TextFont::Create(Desc(-5))->IsLoaded());
    EXPECT_FALSE(TextFont::Create(Desc(100000))->IsLoaded());
}

TEST(TextFont, UnderlineRowsAreFullyCoveredInEachFormat)
{
    struct Format {
        int mBits;
        uint32_t mRed;
        uint32_t mGreen;
        uint32_t mBlue;
        uint32_t mFill;
        uint32_t mWhite;
        uint32_t mRedOnly;
    };
    // Each expected value is the fill's bits outside the masks combined with the colour. In the
    // third row the fill 0x8000 keeps the top bit, so white is 0x7FFF | 0x8000 = 0xFFFF and red is
    // 0x7C00 | 0x8000 = 0xFC00.
    const Format formats[] = {
        { 32, 0xFF0000, 0xFF00, 0xFF, 0xAA000000, 0xAAFFFFFF, 0xAAFF0000 }, // bits outside the masks stay
        { 16, 0xF800, 0x07E0, 0x1F, 0, 0xFFFF, 0xF800 },
        { 16, 0x7C00, 0x03E0, 0x1F, 0x8000, 0xFFFF, 0xFC00 },
    };
    auto font = TextFont::Create(Desc(12, false, true));
    // Spaces have no ink of their own, so whatever is painted comes from the underline, which must
    // span exactly the measured width.
    const int width = font->MeasureString("    ");
    for (const Format& f : formats) {
        for (bool white : { true, false }) {
            Buffer buffer(80, 40, f.mBits, f.mRed, f.mGreen, f.mBlue, f.mFill);
            font->DrawString(buffer.mPixels, TextClip { 0, 0, 80, 40 }, 10, 5, "    ", 255, white ? 255 : 0,
                white ? 255 : 0);
            const uint32_t expected = white ? f.mWhite : f.mRedOnly;
            int fullRows = 0;
            for (int y = 0; y < 40; ++y) {
                bool full = true;
                for (int x = 10; x < 10 + width; ++x)
                    full = full && buffer.At(x, y) == expected;
                fullRows += full ? 1 : 0;
                // The columns just left and right of the text must keep the fill in every row,
                // which catches an underline that is one pixel too long at either end.
                EXPECT_EQ(buffer.At(9, y), f.mFill);
                EXPECT_EQ(buffer.At(10 + width, y), f.mFill);
            }
            // At least one row, because the underline's thickness depends on the font.
            EXPECT_GE(fullRows, 1) << f.mBits << " " << f.mRed;
        }
    }
}

TEST(TextFont, ClipAndBufferEdgesAreHonoured)
{
    auto font = TextFont::Create(Desc(14, true));
    // One clip lies inside the 30 x 20 buffer, one reaches past it on every side, and one is
    // empty. The second shows that the buffer's own edges limit drawing even when the clip does
    // not.
    const TextClip clips[] = { { 5, 4, 20, 10 }, { -10, -10, 200, 200 }, { 0, 0, 0, 0 } };
    for (int bits : { 32, 16 }) {
        for (const TextClip& clip : clips) {
            Buffer buffer(30, 20, bits, bits == 32 ? 0xFF0000 : 0xF800, bits == 32 ? 0xFF00 : 0x7E0,
                bits == 32 ? 0xFF : 0x1F);
            // Drawn partly outside the buffer on every side.
            font->DrawString(buffer.mPixels, clip, -6, -8, "MWMWMWMW", 255, 255, 255);
            font->DrawString(buffer.mPixels, clip, 2, 2, "Hello", 255, 255, 255);
            int inside = 0;
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 30; ++x) {
                    const bool inClip = x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY
                        && y < clip.mY + clip.mHeight;
                    if (inClip) {
                        inside += buffer.At(x, y) != 0 ? 1 : 0;
                    } else {
                        EXPECT_EQ(buffer.At(x, y), 0u) << x << "," << y;
                    }
                }
            }
            // The empty clip has no pixels to count; for it the loop above has already required
            // the whole buffer to stay zero.
            if (clip.mWidth > 0) {
                EXPECT_GT(inside, 0);
            }
        }
    }
}
