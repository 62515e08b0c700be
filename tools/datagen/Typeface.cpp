/*
 * Loads one DejaVu face at a fixed pixel size through FreeType and blends Windows-1252 text onto a
 * canvas. Glyphs are rendered on first use and kept in a table indexed by byte, so measuring and
 * drawing share the same whole-pixel advances. A failed load leaves the face null with an error
 * text, and glyph lookups then give blank entries of zero width.
 */
#include "tools/datagen/Typeface.h"

#include "platform/TextEncoding.h"
#include "platform/text/TextFont.h"
#include "tools/datagen/Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace Kolvi::Datagen {

namespace {

FT_Library Library()
{
    // The initialiser runs once, so all callers share one library, and a failed start stays null
    // instead of being tried again.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// FreeType measures in 1/64 pixel; adding half a pixel before the shift rounds to the nearest: 100
// becomes 132 >> 6 = 2.
int RoundPixels(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

} // namespace

Typeface::Typeface(bool bold, int pixelSize)
{
    const std::string path
        = std::string(DEFAULT_TEXT_FONT_FOLDER) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    FT_Face face = nullptr;
    if (Library() == nullptr || FT_New_Face(Library(), path.c_str(), 0, &face) != 0) {
        mError = "cannot read the font " + path + " (the package fonts-dejavu-core)";
        return;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        mError = "cannot size the font " + path;
        return;
    }
    // Stored only once the size is set, so a non-null mFace is ready to render and the destructor
    // cannot free a face already released above.
    mFace = face;
    mAscender = RoundPixels(face->size->metrics.ascender);
    mDescender = -RoundPixels(face->size->metrics.descender);
}

Typeface::~Typeface()
{
    if (mFace != nullptr)
        FT_Done_Face(static_cast<FT_Face>(mFace));
}

const Typeface::Glyph& Typeface::GetGlyph(uint8_t byte)
{
    Glyph& glyph = mGlyphs[byte];
    if (mRendered[byte] || mFace == nullptr)
        return glyph;
    // Marked before loading, so a byte the face lacks is looked up once and then stays blank.
    mRendered[byte] = true;
    FT_Face face = static_cast<FT_Face>(mFace);
    const FT_UInt index = FT_Get_Char_Index(face, Cp1252ToCodePoint(byte));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    glyph.mPresent = true;
    glyph.mAdvance = RoundPixels(slot->advance.x);
    glyph.mLeft = slot->bitmap_left;
    glyph.mTop = slot->bitmap_top;
    glyph.mWidth = static_cast<int>(slot->bitmap.width);
    glyph.mRows = static_cast<int>(slot->bitmap.rows);
    glyph.mCoverage.resize(static_cast<size_t>(glyph.mWidth) * glyph.mRows);
    // The next load overwrites the slot's bitmap, so it is copied, row by row because its pitch
    // may exceed the width.
    for (int y = 0; y < glyph.mRows; ++y)
        for (int x = 0; x < glyph.mWidth; ++x)
            glyph.mCoverage[static_cast<size_t>(y) * glyph.mWidth + x]
                = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    return glyph;
}

bool Typeface::HasKerning() const
{
    return mFace != nullptr && FT_HAS_KERNING(static_cast<FT_Face>(mFace));
}

int Typeface::Kerning(uint8_t left, uint8_t right)
{
    if (!HasKerning())
        return 0;
    FT_Face face = static_cast<FT_Face>(mFace);
    const FT_UInt a = FT_Get_Char_Index(face, Cp1252ToCodePoint(left));
    const FT_UInt b = FT_Get_Char_Index(face, Cp1252ToCodePoint(right));
    FT_Vector delta {};
    // Index 0 means the face has no such glyph; the pair then gets no kerning.
    if (a == 0 || b == 0 || FT_Get_Kerning(face, a, b, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return RoundPixels(delta.x);
}

int Typeface::Measure(const std::string& text)
{
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        width += GetGlyph(c).mAdvance;
        // Pairs are kerned as in Draw, so the result is the distance its pen travels.
        if (i + 1 < text.size())
            width += Kerning(c, static_cast<uint8_t>(text[i + 1]));
    }
    return width;
}

void Typeface::Draw(Canvas& canvas, int x, int y, const std::string& text, uint32_t color)
{
    int pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const Glyph& glyph = GetGlyph(c);
        for (int row = 0; row < glyph.mRows; ++row)
            for (int col = 0; col < glyph.mWidth; ++col) {
                const uint8_t cover = glyph.mCoverage[static_cast<size_t>(row) * glyph.mWidth + col];
                if (cover != 0)
                    canvas.Blend(pen + glyph.mLeft + col, y - glyph.mTop + row, color, cover / 255.0f);
            }
        pen += glyph.mAdvance;
        if (i + 1 < text.size())
            pen += Kerning(c, static_cast<uint8_t>(text[i + 1]));
    }
}

void Typeface::DrawCentred(Canvas& canvas, int x, int y, int width, int height, const std::string& text, uint32_t color)
{
    // Wider text gives a negative margin: 130 pixels in a box of 100 start 15 left of x.
    const int left = x + (width - Measure(text)) / 2;
    const int baseline = y + (height - LineHeight()) / 2 + Ascender();
    Draw(canvas, left, baseline, text, color);
}

} // namespace Kolvi::Datagen
