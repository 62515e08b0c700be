#include "tools/datagen/Fonts.h"

#include "tools/datagen/Canvas.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Texts.h"
#include "tools/datagen/Typeface.h"

#include <algorithm>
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
};

// The glyphs of the characters laid out in rows of one height.
struct Atlas {
    Canvas mImage;
    std::vector<GlyphPlace> mPlaces;
    int mAscent = 0; // from a cell's top to the baseline
    int mHeight = 0; // of a cell
};

// Each glyph's cell spans the whole line: ascent above the baseline and the
// deepest descent below it. With sideBySide every cell is its advance wide
// and they run along one row from x 0 (the widths-file layout).
Atlas Render(Typeface& face, uint32_t colour, const std::vector<unsigned char>& chars, bool sideBySide)
{
    Atlas atlas;
    int below = 0;
    for (unsigned char c : chars) {
        const Typeface::Glyph& g = face.GetGlyph(c);
        atlas.mAscent = std::max(atlas.mAscent, g.mTop);
        below = std::max(below, g.mRows - g.mTop);
    }
    atlas.mAscent = std::max(atlas.mAscent, face.Ascender());
    atlas.mHeight = atlas.mAscent + std::max(below, face.Descender());
    int x = 0, y = 0;
    for (unsigned char c : chars) {
        const Typeface::Glyph& g = face.GetGlyph(c);
        if (c == ' ')
            continue; // a width, no picture
        const int width = sideBySide ? g.mAdvance : std::max(g.mWidth, 1);
        if (!sideBySide && x + width > kAtlasWidth) {
            x = 0;
            y += atlas.mHeight + 1;
        }
        atlas.mPlaces.push_back({ c, x, y, width, atlas.mHeight, sideBySide ? 0 : g.mLeft, g.mAdvance });
        x += width + (sideBySide ? 0 : 1);
    }
    atlas.mImage = Canvas(sideBySide ? std::max(x, 1) : kAtlasWidth, y + atlas.mHeight);
    for (const GlyphPlace& place : atlas.mPlaces) {
        const Typeface::Glyph& g = face.GetGlyph(place.mChar);
        const int dx = place.mX + (sideBySide ? g.mLeft : 0);
        const int dy = place.mY + atlas.mAscent - g.mTop;
        for (int row = 0; row < g.mRows; ++row)
            for (int col = 0; col < g.mWidth; ++col) {
                const int px = dx + col;
                // A widths-file glyph is cut to its advance.
                if (sideBySide && (px < place.mX || px >= place.mX + place.mWidth))
                    continue;
                const uint8_t cover = g.mCoverage[static_cast<size_t>(row) * g.mWidth + col];
                if (cover != 0)
                    atlas.mImage.Set(px, dy + row, WithAlpha(colour, cover));
            }
    }
    return atlas;
}

std::string Descriptor(const FontStyle& style, Typeface& face, const Atlas& atlas,
    const std::vector<unsigned char>& chars)
{
    const std::string image = std::string(style.mName) + "_glyphs";
    std::string d = "# " + std::string(style.mId) + ": DejaVu Sans" + (style.mBold ? " Bold" : "") + " at "
        + std::to_string(style.mPixelSize) + " pixels\n";
    d += "SetDefaultPointSize " + std::to_string(style.mPixelSize * 3 / 4) + ";\n";
    d += "CreateLayer Main;\n";
    d += "LayerSetImage Main '" + image + "';\n";
    d += "LayerSetAscent Main " + std::to_string(atlas.mAscent) + ";\n";
    std::string list, widths, offsets, rects;
    // Appended piece by piece: GCC 12 warns wrongly about " " + string.
    for (unsigned char c : chars) {
        list.append(" ").append(Token(c));
        widths.append(" ").append(std::to_string(face.GetGlyph(c).mAdvance));
    }
    d += "LayerSetCharWidths Main (" + list + " )\n  (" + widths + " );\n";
    list.clear();
    for (const GlyphPlace& p : atlas.mPlaces) {
        list.append(" ").append(Token(p.mChar));
        offsets.append(" (").append(std::to_string(p.mLeft)).append(" 0)");
        rects.append(" (").append(std::to_string(p.mX)).append(" ").append(std::to_string(p.mY)).append(" ");
        rects.append(std::to_string(p.mWidth)).append(" ").append(std::to_string(p.mHeight)).append(")");
    }
    // Offsets before the map: the layer's height is taken from both.
    d += "LayerSetCharOffsets Main (" + list + " )\n  (" + offsets + " );\n";
    d += "LayerSetImageMap Main (" + list + " )\n  (" + rects + " );\n";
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
    if (style.mShadow) {
        // The same glyphs, dark and a little lower right, under the others.
        const int offset = style.mPixelSize >= 24 ? 2 : 1;
        d += "CreateLayerFrom Shadow Main;\n";
        d += "LayerSetOffset Shadow (" + std::to_string(offset) + " " + std::to_string(offset) + ");\n";
        d += "LayerSetColorMult Shadow (0 0 0 " + Number(0.55) + ");\n";
        d += "LayerSetBaseOrder Shadow -1;\n";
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

std::vector<unsigned char> FontCharacters()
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

std::vector<std::string> FontFiles(const FontStyle& style)
{
    return { FontPath(style), FontImagePath(style) + ".png" };
}

bool WriteFont(OutputTree& out, const FontStyle& style)
{
    Typeface face(style.mBold, style.mPixelSize);
    if (!face.IsLoaded())
        return out.Fail(face.Error());
    std::vector<unsigned char> chars = FontCharacters();
    for (unsigned char c : chars)
        if (!face.GetGlyph(c).mPresent)
            return out.Fail(std::string(style.mId) + ": DejaVu Sans has no glyph for byte " + std::to_string(c));
    const Atlas atlas = Render(face, style.mColor, chars, style.mWidthsFile);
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
