#include "tools/datagen/Fonts.h"

#include "platform/TextEncoding.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Texts.h"
#include "tools/datagen/Typeface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace Kolvi::Datagen {

namespace {

constexpr int kAtlasWidth = 512;

// A character as a descriptor token: quoted, with the quote characters and
// the backslash written so that the reader gives them back.
std::string Token(unsigned char c)
{
    if (c == '\'')
        return "\"'\"";
    if (c == '\\')
        return "'\\\\'";
    return std::string("'") + static_cast<char>(c) + "'";
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

struct GlyphPlace {
    unsigned char mChar;
    int mX, mY, mWidth, mHeight; // in the image
    int mLeft; // offset from the pen
    int mAdvance;
    int mRow; // of a layered atlas
};

// The glyphs of the characters laid out in rows of one height.
struct Atlas {
    Canvas mImage;
    std::vector<GlyphPlace> mPlaces;
    int mAscent = 0; // from the line's top to the baseline
    int mHeight = 0; // of a line of glyphs
    int mAbove = 0; // room over the line's top in each cell, for accents that rise higher
    int mPad = 0; // room round each glyph for its outline
    int mRows = 0;
    int mEdgeTop = 0; // where the outlines' block starts
};

// The ascent and the line height come from the texts' characters: each
// glyph's cell spans the whole line, ascent above the baseline and the
// deepest descent below it. Letters that only names may hold (accented
// capitals) may rise higher; their cells get room above the line, so the
// font's metrics, and every text laid out with them, stay as they are.
void Measure(Typeface& face, const std::vector<unsigned char>& chars, Atlas& atlas)
{
    int below = 0;
    for (unsigned char c : TextCharacters()) {
        const Typeface::Glyph& g = face.GetGlyph(c);
        atlas.mAscent = std::max(atlas.mAscent, g.mTop);
        below = std::max(below, g.mRows - g.mTop);
    }
    atlas.mAscent = std::max(atlas.mAscent, face.Ascender());
    below = std::max(below, face.Descender());
    for (unsigned char c : chars) {
        const Typeface::Glyph& g = face.GetGlyph(c);
        atlas.mAbove = std::max(atlas.mAbove, g.mTop - atlas.mAscent);
        below = std::max(below, g.mRows - g.mTop);
    }
    atlas.mHeight = atlas.mAscent + below;
}

// The widths-file layout: every cell its advance wide, along one row from
// x 0, each glyph cut to its cell.
Atlas RenderSideBySide(Typeface& face, uint32_t colour, const std::vector<unsigned char>& chars)
{
    Atlas atlas;
    Measure(face, chars, atlas);
    int x = 0;
    for (unsigned char c : chars) {
        if (c == ' ')
            continue; // a width, no picture
        const Typeface::Glyph& g = face.GetGlyph(c);
        atlas.mPlaces.push_back({ c, x, 0, g.mAdvance, atlas.mHeight, 0, g.mAdvance, 0 });
        x += g.mAdvance;
    }
    atlas.mImage = Canvas(std::max(x, 1), atlas.mHeight);
    for (const GlyphPlace& place : atlas.mPlaces) {
        const Typeface::Glyph& g = face.GetGlyph(place.mChar);
        const int dy = atlas.mAscent - g.mTop;
        for (int row = 0; row < g.mRows; ++row)
            for (int col = 0; col < g.mWidth; ++col) {
                const int px = place.mX + g.mLeft + col;
                if (px < place.mX || px >= place.mX + place.mWidth)
                    continue;
                const uint8_t cover = g.mCoverage[static_cast<size_t>(row) * g.mWidth + col];
                if (cover != 0)
                    atlas.mImage.Set(px, dy + row, WithAlpha(colour, cover));
            }
    }
    return atlas;
}

// The layered layout: rows of cells, each a glyph with room round it for its
// outline (pad to the sides and above; the line's own depth below). The
// fills, shaded from top to bottom of the line, fill the upper block of the
// image; the outlines (the glyphs dilated, in white with soft edges) the same
// cells of the lower block.
Atlas RenderLayered(Typeface& face, const FontStyle& style, const std::vector<unsigned char>& chars)
{
    Atlas atlas;
    Measure(face, chars, atlas);
    atlas.mPad = style.mPixelSize >= 20 ? 2 : 1;
    const int pad = atlas.mPad;
    const int top = pad + atlas.mAbove; // cell rows over the line
    const int cellHeight = atlas.mHeight + top;
    int x = 0, row = 0;
    for (unsigned char c : chars) {
        if (c == ' ')
            continue;
        const Typeface::Glyph& g = face.GetGlyph(c);
        const int width = std::max(g.mWidth, 1) + 2 * pad;
        if (x + width > kAtlasWidth) {
            x = 0;
            ++row;
        }
        atlas.mPlaces.push_back({ c, x, row * cellHeight, width, cellHeight, g.mLeft - pad, g.mAdvance, row });
        x += width;
    }
    atlas.mRows = row + 1;
    atlas.mEdgeTop = atlas.mRows * cellHeight;
    atlas.mImage = Canvas(kAtlasWidth, 2 * atlas.mEdgeTop);
    const float reach = pad + 0.5f;
    for (const GlyphPlace& place : atlas.mPlaces) {
        const Typeface::Glyph& g = face.GetGlyph(place.mChar);
        const int gx = place.mX + pad, gy = place.mY + top + atlas.mAscent - g.mTop;
        auto cover = [&g](int col, int r) -> float {
            if (col < 0 || r < 0 || col >= g.mWidth || r >= g.mRows)
                return 0.0f;
            return g.mCoverage[static_cast<size_t>(r) * g.mWidth + col] / 255.0f;
        };
        for (int r = 0; r < g.mRows; ++r)
            for (int col = 0; col < g.mWidth; ++col) {
                const float a = cover(col, r);
                if (a <= 0)
                    continue;
                // From the line's top to its bottom; an accent over the line
                // takes the top colour.
                const float t = std::max(0.0f, static_cast<float>(pad + atlas.mAscent - g.mTop + r) / (atlas.mHeight + pad));
                atlas.mImage.Set(gx + col, gy + r, WithAlpha(Mix(style.mColor, style.mColorLow, t),
                    static_cast<int>(a * 255 + 0.5f)));
            }
        for (int py = place.mY; py < place.mY + place.mHeight; ++py)
            for (int px = place.mX; px < place.mX + place.mWidth; ++px) {
                float edge = 0;
                for (int dy = -pad - 1; dy <= pad + 1; ++dy)
                    for (int dx = -pad - 1; dx <= pad + 1; ++dx) {
                        const float near = std::clamp(reach + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
                        edge = std::max(edge, near * cover(px + dx - gx, py + dy - gy));
                    }
                if (edge > 0)
                    atlas.mImage.Set(px, py + atlas.mEdgeTop, Argb(static_cast<int>(edge * 255 + 0.5f), 255, 255, 255));
            }
    }
    return atlas;
}

std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text.append(" ").append(item);
    return text;
}

// Colours as the descriptor writes them, 1 = full.
std::string ColourList(uint32_t colour)
{
    std::string list = "(";
    list.append(Number(Red(colour) / 255.0)).append(" ").append(Number(Green(colour) / 255.0)).append(" ");
    list.append(Number(Blue(colour) / 255.0)).append(" ").append(Number(Alpha(colour) / 255.0)).append(")");
    return list;
}

std::string Descriptor(const FontStyle& style, Typeface& face, const Atlas& atlas,
    const std::vector<unsigned char>& chars)
{
    const std::string image = std::string(style.mName) + "_glyphs";
    std::string d = "# " + std::string(style.mId) + ": DejaVu Sans" + (style.mBold ? " Bold" : "") + " at "
        + std::to_string(style.mPixelSize) + " pixels; a shaded fill over an outline"
        + (style.mShadow ? " over a soft shadow" : "") + "\n";
    d += "SetDefaultPointSize " + std::to_string(style.mPixelSize * 3 / 4) + ";\n";
    // Each row of glyphs: its characters, and its cells in the fill and in
    // the outline block, which stand side by side.
    for (int row = 0; row < atlas.mRows; ++row) {
        std::vector<std::string> list, widths;
        int y = 0;
        for (const GlyphPlace& p : atlas.mPlaces)
            if (p.mRow == row) {
                list.push_back(Token(p.mChar));
                widths.push_back(std::to_string(p.mWidth));
                y = p.mY;
            }
        const std::string n = std::to_string(row);
        const std::string h = std::to_string(atlas.mHeight + atlas.mPad + atlas.mAbove);
        d += "Define Row" + n + " (" + Join(list) + " );\n";
        d += "CreateHorzSpanRectList Fill" + n + " (0 " + std::to_string(y) + " 0 " + h + ")\n  (" + Join(widths) + " );\n";
        d += "CreateHorzSpanRectList Edge" + n + " (0 " + std::to_string(y + atlas.mEdgeTop) + " 0 " + h + ")\n  ("
            + Join(widths) + " );\n";
    }
    d += "CreateLayer Main;\n";
    d += "LayerSetImage Main '" + image + "';\n";
    d += "LayerSetAscent Main " + std::to_string(atlas.mAscent) + ";\n";
    if (style.mAscentPadding != 0)
        d += "LayerSetAscentPadding Main " + std::to_string(style.mAscentPadding) + ";\n";
    std::vector<std::string> list, widths, offsets;
    for (unsigned char c : chars) {
        list.push_back(Token(c));
        widths.push_back(std::to_string(face.GetGlyph(c).mAdvance));
    }
    d += "LayerSetCharWidths Main (" + Join(list) + " )\n  (" + Join(widths) + " );\n";
    list.clear();
    for (const GlyphPlace& p : atlas.mPlaces) {
        list.push_back(Token(p.mChar));
        std::string offset = "(";
        offset.append(std::to_string(p.mLeft)).append(" ").append(std::to_string(-atlas.mPad - atlas.mAbove)).append(")");
        offsets.push_back(offset);
    }
    // Offsets before the maps: the layer's height is taken from both.
    d += "LayerSetCharOffsets Main (" + Join(list) + " )\n  (" + Join(offsets) + " );\n";
    for (int row = 0; row < atlas.mRows; ++row)
        d += "LayerSetImageMap Main Row" + std::to_string(row) + " Fill" + std::to_string(row) + ";\n";
    std::string pairs, amounts;
    if (face.HasKerning())
        for (unsigned char a : chars)
            for (unsigned char b : chars) {
                const int k = face.Kerning(a, b);
                if (k == 0 || a == '\'' || a == '"' || a == '\\' || b == '\'' || b == '"' || b == '\\')
                    continue;
                pairs.append(" '").append(1, static_cast<char>(a)).append(1, static_cast<char>(b)).append("'");
                amounts.append(" ").append(std::to_string(k));
            }
    if (!pairs.empty())
        d += "LayerSetKerningPairs Main (" + pairs + " )\n  (" + amounts + " );\n";
    // The outline: the same glyphs dilated, coloured by the layer whatever
    // the text's colour, under the fill.
    d += "CreateLayerFrom Outline Main;\n";
    for (int row = 0; row < atlas.mRows; ++row)
        d += "LayerSetImageMap Outline Row" + std::to_string(row) + " Edge" + std::to_string(row) + ";\n";
    d += "LayerSetColorMult Outline (0 0 0 " + Number(Alpha(style.mOutline) / 255.0) + ");\n";
    d += "LayerSetColorAdd Outline " + ColourList(WithAlpha(style.mOutline, 0)) + ";\n";
    d += "LayerSetBaseOrder Outline -1;\n";
    if (style.mShadow) {
        // A soft dark shadow a little lower right, under both.
        const int offset = style.mPixelSize >= 24 ? 3 : 2;
        d += "CreateLayerFrom Shadow Outline;\n";
        d += "LayerSetOffset Shadow (" + std::to_string(offset) + " " + std::to_string(offset) + ");\n";
        d += "LayerSetColorMult Shadow (0 0 0 " + Number(0.45) + ");\n";
        d += "LayerSetColorAdd Shadow (0 0 0 0);\n";
        d += "LayerSetBaseOrder Shadow -2;\n";
    }
    d += "LayerSetColorMult Main (1 1 1 1);\n";
    return d;
}

std::string WidthsFile(Typeface& face, const Atlas& atlas)
{
    std::string text = std::to_string(face.GetGlyph(' ').mAdvance) + " " + std::to_string(atlas.mAscent) + "\n";
    for (const GlyphPlace& p : atlas.mPlaces)
        text += std::string(1, static_cast<char>(p.mChar)) + " " + std::to_string(p.mWidth) + "\n";
    return text;
}

} // namespace

std::vector<unsigned char> TextCharacters()
{
    std::set<unsigned char> bytes;
    for (int c = 32; c <= 126; ++c)
        bytes.insert(static_cast<unsigned char>(c));
    for (const TextEntry& entry : TextTable())
        for (const char* p = entry.mText; *p != 0; ++p)
            if (static_cast<unsigned char>(*p) >= 32)
                bytes.insert(static_cast<unsigned char>(*p));
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::vector<unsigned char> NameCharacters()
{
    std::vector<unsigned char> bytes;
    for (int c = 32; c <= 255; ++c) {
        const uint32_t code = Cp1252ToCodePoint(static_cast<uint8_t>(c));
        if (c != 127 && (code < 0x80 || code >= 0xA0))
            bytes.push_back(static_cast<unsigned char>(c));
    }
    return bytes;
}

std::vector<unsigned char> FontCharacters(const FontStyle& style)
{
    std::set<unsigned char> bytes;
    for (unsigned char c : TextCharacters())
        bytes.insert(c);
    if (!style.mWidthsFile)
        for (unsigned char c : NameCharacters())
            bytes.insert(c);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::vector<std::string> FontFiles(const FontStyle& style)
{
    return { FontPath(style), FontImagePath(style) + ".png" };
}

bool WriteFont(OutputTree& out, const FontStyle& style)
{
    Typeface face(style.mBold, style.mPixelSize);
    if (!face.IsLoaded())
        return out.Fail(face.Error());
    std::vector<unsigned char> chars = FontCharacters(style);
    for (unsigned char c : chars)
        if (!face.GetGlyph(c).mPresent)
            return out.Fail(std::string(style.mId) + ": DejaVu Sans has no glyph for byte " + std::to_string(c));
    const Atlas atlas = style.mWidthsFile ? RenderSideBySide(face, style.mColor, chars) : RenderLayered(face, style, chars);
    if (!out.WritePng(FontImagePath(style), atlas.mImage))
        return false;
    return out.WriteBytes(FontPath(style),
        style.mWidthsFile ? WidthsFile(face, atlas) : Descriptor(style, face, atlas, chars));
}

bool WriteFonts(OutputTree& out)
{
    for (const FontStyle& style : FontStyles())
        if (!WriteFont(out, style))
            return false;
    return true;
}

} // namespace Kolvi::Datagen
