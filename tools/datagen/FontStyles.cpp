#include "tools/datagen/FontStyles.h"

#include "tools/datagen/Canvas.h"

namespace Kolvi::Datagen {

const std::vector<FontStyle>& FontStyles()
{
    constexpr uint32_t white = Rgb(255, 255, 255);
    constexpr uint32_t black = Rgb(0, 0, 0);
    constexpr uint32_t yellow = Rgb(255, 222, 40);
    static const std::vector<FontStyle> styles = {
        { "FONT_GENERAL", "general", 15, true, white, true, false },
        { "FONT_GENERAL_BLACK", "general_black", 17, true, black, false, false },
        { "FONT_MINI_SCORE", "mini_score", 14, true, white, true, false },
        { "FONT_NUMBER_SMALL", "number_small", 15, true, white, false, true },
        { "FONT_STAGE", "stage", 34, true, white, true, false },
        { "FONT_STAGE_NAME", "stage_name", 22, true, white, true, false },
        { "FONT_STAT_SCORES_BIG", "stat_scores_big", 26, true, white, true, false },
        { "FONT_STAT_TEXT", "stat_text", 14, false, white, false, false },
        { "FONT_STAT_WHITE", "stat_white", 15, true, white, true, false },
        { "FONT_STAT_YELOW", "stat_yelow", 15, true, yellow, true, false },
        { "FONT_TUTORIAL", "tutorial", 10, false, white, true, false },
    };
    return styles;
}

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

std::string FontImagePath(const FontStyle& style)
{
    return std::string("data/fonts/") + style.mName + "_glyphs";
}

} // namespace Kolvi::Datagen
