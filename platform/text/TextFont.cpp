/*
 * Turns a font request into 256 ready-made glyph bitmaps and blends them into 16-bit or 32-bit
 * pixel buffers. Create makes the object and Load fills it: points become pixels, the face name
 * becomes a file, and FreeType renders the bytes from 0x20 up as Windows-1252 characters. FreeType
 * is released before Load returns, so measuring and drawing read only the stored glyphs.
 * DrawString clips, then hands single pixels to a PixelWriter, whose three Channels mix the colour
 * in by coverage. A failed load leaves the advances at zero and mLoaded false, and no error is
 * raised.
 */
#include "platform/text/TextFont.h"

#include "platform/TextEncoding.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace Kolvi {

namespace {

// Larger requests are refused rather than rendered.
constexpr int MAX_PIXEL_SIZE = 1024;

// Changes A to Z only and ignores the locale, so bytes above 0x7F in a face name stay as they are.
std::string LowerAscii(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// 26.6 fixed point to whole pixels.
long CeilPixels(long value)
{
    // There are 64 units to a pixel: 833 units, just over 13 pixels, become 896 >> 6 = 14.
    return (value + 63) >> 6;
}

long RoundPixels(long value)
{
    // Halves go up: 480 units, or 7.5 pixels, become 512 >> 6 = 8.
    return (value + 32) >> 6;
}

// One colour channel of a pixel format.
struct Channel {
    uint32_t mMask = 0;
    int mShift = 0;
    int mMax = 0;
    int mSource = 0; // the drawing colour at this channel's depth

    Channel(uint32_t mask, int value)
        : mMask(mask)
    {
        if (mask == 0)
            return;
        mShift = std::countr_zero(mask);
        int bits = std::popcount(mask);
        mMax = bits >= 31 ? 0x7FFFFFFF : (1 << bits) - 1;
        value = std::clamp(value, 0, 255);
        // Scales the 0 to 255 colour to the channel's width: for the mask 0xF800 there are 5 bits
        // at shift 11, so 255 becomes 255 >> 3 = 31.
        mSource = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    }

    uint32_t Blend(uint32_t pixel, int coverage) const
    {
        if (mMask == 0)
            return 0;
        int dest = static_cast<int>((pixel & mMask) >> mShift);
        // Coverage 0 keeps the old value and 255 gives exactly the drawing colour. In between it
        // moves part of the way: from 31 to 0 at coverage 128 is 31 - 15 = 16.
        int out = dest + (mSource - dest) * coverage / 255;
        return (static_cast<uint32_t>(out) << mShift) & mMask;
    }
};

// Holds the buffer description by reference, so it must not outlive the TextPixels it was made
// from. Put does no bounds check; DrawString passes it only positions already inside the clip and
// the buffer.
struct PixelWriter {
    const TextPixels& mPixels;
    Channel mRed;
    Channel mGreen;
    Channel mBlue;
    uint32_t mKeep;

    PixelWriter(const TextPixels& pixels, int red, int green, int blue)
        : mPixels(pixels)
        , mRed(pixels.mRedMask, red)
        , mGreen(pixels.mGreenMask, green)
        , mBlue(pixels.mBlueMask, blue)
        , mKeep(~(pixels.mRedMask | pixels.mGreenMask | pixels.mBlueMask))
    {
    }

    void Put(int x, int y, int coverage) const
    {
        // The pitch is in bytes, so the row is found on a byte pointer before the cast to the
        // pixel type.
        uint8_t* row = static_cast<uint8_t*>(mPixels.mBits) + static_cast<ptrdiff_t>(y) * mPixels.mPitch;
        if (mPixels.mBitsPerPixel == 16) {
            uint16_t* p = reinterpret_cast<uint16_t*>(row) + x;
            *p = static_cast<uint16_t>(Mix(*p, coverage));
        } else {
            uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
            *p = Mix(*p, coverage);
        }
    }

    uint32_t Mix(uint32_t pixel, int coverage) const
    {
        return (pixel & mKeep) | mRed.Blend(pixel, coverage) | mGreen.Blend(pixel, coverage)
            | mBlue.Blend(pixel, coverage);
    }
};

} // namespace

int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits, where two ints cannot overflow it.
    long long product = static_cast<long long>(a) * b;
    long long half = std::llabs(static_cast<long long>(c)) / 2;
    bool negative = (product < 0) != (c < 0);
    // Half the divisor is added to the magnitude and the sign is put back afterwards, so negative
    // values round as positive ones do. 10 points at 96 dots per inch: (960 + 36) / 72 = 13.
    long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    long long result = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(result, INT32_MIN, INT32_MAX));
}

std::string TextFontFileName(const std::string& face, bool bold, bool italic)
{
    const std::string name = LowerAscii(face);
    std::string family = "DejaVuSans";
    const char* italicName = "Oblique";
    if (name == "courier new" || name == "courier" || name == "monospace" || name == "lucida console") {
        family = "DejaVuSansMono";
    } else if (name == "times new roman" || name == "times" || name == "serif" || name == "georgia") {
        family = "DejaVuSerif";
        // The serif family names its slanted files differently: bold italic "Times" gives
        // DejaVuSerif-BoldItalic.ttf, while "Courier New" gives DejaVuSansMono-BoldOblique.ttf.
        italicName = "Italic";
    }
    // Everything else ("SansSerif", "Tahoma", "Arial", unknown names) is the
    // sans-serif face, as the system substitutes its default for unknown names.
    if (bold && italic)
        return family + "-Bold" + italicName + ".ttf";
    if (bold)
        return family + "-Bold.ttf";
    if (italic)
        return family + "-" + italicName + ".ttf";
    return family + ".ttf";
}

std::unique_ptr<TextFont> TextFont::Create(const TextFontDesc& desc)
{
    std::unique_ptr<TextFont> font(new TextFont(desc));
    font->Load();
    return font;
}

TextFont::TextFont(const TextFontDesc& desc)
    : mDesc(desc)
{
}

TextFont::~TextFont() = default;

// Runs once, from Create. Each early return leaves mLoaded false and the glyphs empty, and gives
// back whatever FreeType objects exist by then, the face before its library.
void TextFont::Load()
{
    mPixelSize = MulDivRound(mDesc.mPointSize, mDesc.mDotsPerInch, 72);
    // The size stays stored even when it is refused, so GetPixelSize still reports what was asked
    // for.
    if (mPixelSize <= 0 || mPixelSize > MAX_PIXEL_SIZE)
        return;

    std::string path = mDesc.mFontFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += TextFontFileName(mDesc.mFace, mDesc.mBold, mDesc.mItalic);

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(mPixelSize)) != 0) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return;
    }

    const FT_Size_Metrics& metrics = face->size->metrics;
    mAscent = static_cast<int>(CeilPixels(metrics.ascender));
    // FreeType gives the descender as a negative number below the baseline; the sign is turned so
    // that ascent and descent add up to the height.
    mDescent = static_cast<int>(CeilPixels(-metrics.descender));
    if (FT_IS_SCALABLE(face)) {
        long position = FT_MulFix(face->underline_position, metrics.y_scale);
        long thickness = FT_MulFix(face->underline_thickness, metrics.y_scale);
        mUnderlineThickness = std::max(1, static_cast<int>(RoundPixels(thickness)));
        // The font's position is the middle of the line, negative below the baseline, so half the
        // thickness is taken off to get the top row. A position of -96 units and a thickness of 1
        // pixel give an offset of 2 rows.
        mUnderlineOffset = static_cast<int>(RoundPixels(-position)) - mUnderlineThickness / 2;
    } else {
        mUnderlineThickness = 1;
        mUnderlineOffset = 1;
    }

    // Bytes below 0x20 are left out and keep a zero advance, so control characters take no room
    // and draw nothing.
    for (int code = 0x20; code < 256; ++code) {
        FT_UInt index = FT_Get_Char_Index(face, Cp1252ToCodePoint(static_cast<uint8_t>(code)));
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph& glyph = mGlyphs[code];
        // The advance is stored before the bitmap is checked, because a space has an advance but
        // no pixels.
        glyph.mAdvance = static_cast<int>(RoundPixels(slot->advance.x));
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr)
            continue;
        glyph.mLeft = slot->bitmap_left;
        glyph.mTop = slot->bitmap_top;
        glyph.mWidth = static_cast<int>(bitmap.width);
        glyph.mRows = static_cast<int>(bitmap.rows);
        glyph.mCoverage.resize(static_cast<size_t>(glyph.mWidth) * glyph.mRows);
        // At least 2 levels, so the division by grays - 1 below cannot be by zero. With 256 levels
        // the values pass through unchanged.
        const int grays = std::max(2, static_cast<int>(bitmap.num_grays));
        for (int row = 0; row < glyph.mRows; ++row) {
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            // With a negative pitch the rows are read from the far end of the buffer: of 3 rows,
            // row 0 comes from 2 pitches in.
            if (bitmap.pitch < 0)
                src = bitmap.buffer + static_cast<ptrdiff_t>(glyph.mRows - 1 - row) * -bitmap.pitch;
            for (int col = 0; col < glyph.mWidth; ++col) {
                glyph.mCoverage[static_cast<size_t>(row) * glyph.mWidth + col]
                    = static_cast<uint8_t>(std::min(255, src[col] * 255 / (grays - 1)));
            }
        }
    }
    mLoaded = true;

    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

int TextFont::MeasureString(const std::string& text) const
{
    long long width = 0;
    // The cast matters where char is signed: byte 0xE9 would otherwise be a negative index.
    for (char c : text)
        width += mGlyphs[static_cast<uint8_t>(c)].mAdvance;
    return static_cast<int>(std::min<long long>(width, INT32_MAX));
}

void TextFont::DrawString(const TextPixels& pixels, const TextClip& clip, int x, int top,
    const std::string& text, int red, int green, int blue) const
{
    if (!mLoaded || pixels.mBits == nullptr || (pixels.mBitsPerPixel != 16 && pixels.mBitsPerPixel != 32))
        return;
    // Clip edges and pen are 64-bit, so far-off positions and long strings cannot wrap round into
    // the buffer. A clip at x -5 with width 20 covers columns 0 to 14.
    const long long clipLeft = std::max(0, clip.mX);
    const long long clipTop = std::max(0, clip.mY);
    const long long clipRight = std::min(
        static_cast<long long>(pixels.mWidth), static_cast<long long>(clip.mX) + std::max(0, clip.mWidth));
    const long long clipBottom = std::min(
        static_cast<long long>(pixels.mHeight), static_cast<long long>(clip.mY) + std::max(0, clip.mHeight));
    if (clipLeft >= clipRight || clipTop >= clipBottom)
        return;

    const PixelWriter writer(pixels, red, green, blue);
    const long long baseline = static_cast<long long>(top) + mAscent;
    long long pen = x;
    for (char c : text) {
        const Glyph& glyph = mGlyphs[static_cast<uint8_t>(c)];
        const long long left = pen + glyph.mLeft;
        // mTop counts rows up from the baseline, while y in the buffer grows downwards.
        const long long glyphTop = baseline - glyph.mTop;
        for (int row = 0; row < glyph.mRows; ++row) {
            const long long y = glyphTop + row;
            if (y < clipTop || y >= clipBottom)
                continue;
            const uint8_t* coverage = glyph.mCoverage.data() + static_cast<size_t>(row) * glyph.mWidth;
            for (int col = 0; col < glyph.mWidth; ++col) {
                const long long px = left + col;
                if (coverage[col] == 0 || px < clipLeft || px >= clipRight)
                    continue;
                writer.Put(static_cast<int>(px), static_cast<int>(y), coverage[col]);
            }
        }
        pen += glyph.mAdvance;
    }

    // The underline is one strip from the start to the final pen position, so it runs under spaces
    // too. It obeys the same clip as the glyphs and is drawn at full coverage.
    if (mDesc.mUnderline && pen > x) {
        const long long rowStart = baseline + mUnderlineOffset;
        for (long long y = std::max(rowStart, clipTop);
             y < std::min(rowStart + mUnderlineThickness, clipBottom); ++y) {
            for (long long px = std::max<long long>(x, clipLeft); px < std::min(pen, clipRight); ++px)
                writer.Put(static_cast<int>(px), static_cast<int>(y), 255);
        }
    }
}

} // namespace Kolvi
