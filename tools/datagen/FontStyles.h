#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi::Datagen {

// One of the game's fonts: drawn from DejaVu Sans or DejaVu Sans Bold at a
// pixel size; the glyphs shaded from a top to a bottom colour over an
// outline, optionally over a soft shadow.
struct FontStyle {
    const char* mId; // the manifest's id, such as "FONT_GENERAL"
    const char* mName; // file name under data/fonts
    int mPixelSize;
    bool mBold;
    uint32_t mColor; // of the glyphs in the image, at the top of the line
    bool mShadow;
    bool mWidthsFile; // one image and a widths file instead of a descriptor
    uint32_t mColorLow = 0; // at the bottom of the line
    uint32_t mOutline = 0; // the outline's colour and strength
    // Taken off the ascent for the first line of wrapped text: below 0, a
    // text drawn into a rectangle stands lower in it.
    int mAscentPadding = 0;
};

// The 11 fonts of the group "Game", in the order the game takes them.
const std::vector<FontStyle>& FontStyles();
const FontStyle* FindFontStyle(const std::string& id);

// The descriptor (or widths file), without extension.
std::string FontPath(const FontStyle& style);
// The glyph image, without extension.
std::string FontImagePath(const FontStyle& style);

} // namespace Kolvi::Datagen
