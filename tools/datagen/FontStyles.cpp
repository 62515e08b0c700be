/*
 * Holds the table of the fonts' looks and derives each font's file names from its entry. The table
 * is built on the first call and shared by later ones, so references and pointers to its entries
 * stay valid until the program ends. WriteFonts and the gallery walk it in order.
 */
#include "tools/datagen/FontStyles.h"

#include "tools/datagen/Canvas.h"

namespace Kolvi::Datagen {

const std::vector<FontStyle>& FontStyles()
{
    constexpr uint32_t white = Rgb(255, 255, 255);
    constexpr uint32_t black = Rgb(0, 0, 0);
    constexpr uint32_t yellow = Rgb(255, 222, 40);
    constexpr uint32_t ink = Argb(230, 35, 28, 55);
    // Entries fill FontStyle by position, so they depend on the order of its members.
    // FONT_NUMBER_SMALL stops after mWidthsFile and keeps the defaults: the widths-file layout
    // draws in mColor alone, with no outline.
    static const std::vector<FontStyle> styles = {
        { "FONT_GENERAL", "general", 15, true, white, true, false, Rgb(200, 218, 240), ink },
        { "FONT_GENERAL_BLACK", "general_black", 17, true, black, false, false, Rgb(45, 45, 70),
            Argb(150, 255, 255, 255) },
        { "FONT_MINI_SCORE", "mini_score", 14, true, white, true, false, Rgb(255, 228, 160), ink },
        { "FONT_NUMBER_SMALL", "number_small", 15, true, white, false, true },
        { "FONT_STAGE", "stage", 34, true, white, true, false, Rgb(255, 206, 110), Argb(240, 80, 36, 10) },
        { "FONT_STAGE_NAME", "stage_name", 22, true, white, true, false, Rgb(190, 230, 255), Argb(235, 18, 48, 90) },
        // The statistics screen draws the total a quarter line below the
        // top of the "Level score" label's rectangle: lowered by 8 pixels
        // it stands clear under the label.
        { "FONT_STAT_SCORES_BIG", "stat_scores_big", 26, true, Rgb(255, 250, 205), true, false, Rgb(255, 176, 36),
            Argb(240, 90, 40, 0), -8 },
        { "FONT_STAT_TEXT", "stat_text", 14, false, white, false, false, Rgb(222, 224, 236), Argb(150, 30, 30, 40) },
        { "FONT_STAT_WHITE", "stat_white", 15, true, white, true, false, Rgb(212, 224, 242), ink },
        { "FONT_STAT_YELOW", "stat_yelow", 15, true, yellow, true, false, Rgb(250, 166, 18), Argb(230, 70, 35, 0) },
        { "FONT_TUTORIAL", "tutorial", 10, false, white, true, false, Rgb(228, 228, 236), Argb(200, 30, 30, 40) },
    };
    return styles;
}

// Null when no entry has this id, so the caller must check the result.
const FontStyle* FindFontStyle(const std::string& id)
{
    for (const FontStyle& style : FontStyles())
        if (id == style.mId)
            return &style;
    return nullptr;
}

std::string FontPath(const FontStyle& style)
{
    return std::string("data/fonts/") + style.mName;
}

// Descriptor() builds the layer's image name with the same suffix, so the two must change
// together.
std::string FontImagePath(const FontStyle& style)
{
    return std::string("data/fonts/") + style.mName + "_glyphs";
}

} // namespace Kolvi::Datagen
