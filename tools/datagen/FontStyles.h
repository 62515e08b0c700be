#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi::Datagen {

// One of the game's fonts: drawn from DejaVu Sans or DejaVu Sans Bold at a
// pixel size, in a glyph colour, optionally with a darker shadow layer.
struct FontStyle {
    const char* mId; // the manifest's id, such as "FONT_GENERAL"
    const char* mName; // file name under data/fonts
    int mPixelSize;
    bool mBold;
    uint32_t mColor; // of the glyphs in the image
    bool mShadow;
    bool mWidthsFile; // one image and a widths file instead of a descriptor
};

// The 11 fonts of the group "Game", in the order the game takes them.
const std::vector<FontStyle>& FontStyles();
const FontStyle* FindFontStyle(const std::string& id);

// The descriptor (or widths file), without extension.
std::string FontPath(const FontStyle& style);
// The glyph image, without extension.
std::string FontImagePath(const FontStyle& style);

} // namespace Kolvi::Datagen
