/*
 * Fills one table in a fixed order: first the 227 entries whose keys GameImageKeys() lists in the
 * same sequence, then the images for the screens, the decorations and the tip pictures. Rows of
 * small constant tables become entries through VornEntry and KindEntry, which choose between a
 * still image and a strip; the remaining entries are made in place. Keys and paths put together at
 * run time go through Intern, because an entry stores only the pointer and the local strings die
 * with their loop pass.
 */
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Texts.h"

#include <string>

// The shared layout table "game": every image the game takes by key at load
// time, the images the screens borrow from it, the decorations of the levels
// and the tip pictures.

namespace Kolvi::Datagen {

namespace {

// A per-colour (or per-index) strip: key "vorn<c><suffix>", or the prefix
// and the number for the guns. frames 0 makes a still image.
struct VornImage {
    // Read by SharedTable when it builds the key; VornEntry gets the finished key and does not
    // look here, which is why the gun row can leave it empty.
    const char* mSuffix;
    int mCelWidth;
    int mCelHeight;
    int mFrames;
    int mPeriod;
    Art mArt;
};

// Colours 0 to 7.
const VornImage kColourImages[] = {
    { "", 36, 36, 0, 0, Art::VORN_BODY },
    { "_g", 46, 46, 3, 10, Art::VORN_FLIGHT },
    { "_hit", 36, 36, 8, 4, Art::VORN_HIT },
    { "_f_sm", 24, 20, 4, 4, Art::VORN_FLY_SMALL },
    { "_f", 40, 32, 4, 4, Art::VORN_FLY },
    { "_in_f", 40, 32, 4, 14, Art::VORN_TUMBLE },
    { "_yawn", 46, 46, 5, 10, Art::VORN_YAWN },
    { "_happ_e", 46, 46, 5, 5, Art::VORN_CHEER },
    { "_happ_m", 46, 46, 4, 8, Art::VORN_SWAY },
    { "_happ_r", 46, 46, 19, 30, Art::VORN_HAPPY },
    { "_move", 46, 46, 6, 3, Art::VORN_WALK },
    { "_sade_r", 46, 46, 18, 30, Art::VORN_SAD },
};

// Indexes 0 to 8 (8 is the final piece).
const VornImage kIndexImages[] = {
    { "_a", 36, 36, 40, 1, Art::VORN_ROLL },
    { "_v", 36, 36, 40, 1, Art::VORN_TURNED },
    { "_in_a", 36, 36, 6, 5, Art::VORN_TURN },
    { "_s", 36, 36, 8, 10, Art::VORN_SLEEP },
    { "_in_s", 36, 36, 6, 5, Art::VORN_DOZE },
};

// Turns a row into an entry whose image file is named after its key, such as
// data/images/vorns/vorn3_hit. The param is the colour or index and is stored unchanged.
CatalogueEntry VornEntry(const std::string& key, const char* folder, const VornImage& image, int param)
{
    const char* path = Intern(std::string("data/images/") + folder + "/" + key);
    // Of the rows here only the one with the empty suffix in kColourImages has no frames. It
    // cannot go to Strip, which would give it an image height of 0 and make CelHeight() divide by
    // zero.
    if (image.mFrames == 0)
        return Picture(Intern(key), 0, image.mCelWidth, 0, image.mCelHeight, path, image.mArt, param);
    return Strip(Intern(key), 0, 0, image.mCelWidth, image.mCelHeight, path, image.mFrames, image.mPeriod,
        image.mArt, param);
}

// The picture of each piece kind 1 to 27 (none for 11), then the aim-guide
// looks of the special shots 20 to 27 at kind + 8.
struct KindImage {
    const char* mKey;
    int mKind;
};
// Row order becomes entry order, and GameImageKeys() repeats it. Kinds 16 and 19 have no row;
// SharedTable makes the dot with param 19 itself, right after kind 18.
const KindImage kKindImages[] = {
    { "vorn_pause_tr", 1 }, { "vorn_slow_tr", 2 }, { "vorn_back_tr", 3 }, { "vorn_help_tr", 4 },
    { "vorn_up_tr", 5 }, { "rainbow_tr", 6 }, { "vorn_bomb_tr", 7 }, { "rock_tr", 8 }, { "vorn_fenix_tr", 9 },
    { "vorn_cbomb_tr", 10 }, { "vorn_rockb_tr", 12 }, { "vorn_ninja_tr", 13 }, { "vorn_tr_rock_tr", 14 },
    { "vorn_cfenix_tr", 15 }, { "vorn_fenix", 17 }, { "vorn_cfenix", 18 }, { "vorn_bomb", 20 },
    { "vorn_rock", 21 }, { "vorn_rainbow", 22 }, { "vorn_tr_rock", 23 }, { "vorn_ninja", 24 },
    { "vorn_alco", 25 }, { "vorn_rockb", 26 }, { "vorn_c_bomb", 27 }, { "vorn_bomb_g", 28 },
    { "vorn_rocket_g", 29 }, { "vorn_rainbow_g", 30 }, { "vorn_tr_rocket_g", 31 }, { "vorn_ninja_g", 32 },
    { "vorn_alko_g", 33 }, { "vorn_rbomb_g", 34 }, { "vorn_cbomb_g", 35 },
};

// Sorts by kind number into three shapes: up to 15 a strip of four 36 x 36 cels, 17 to 27 one 46 x
// 46 shot, 28 to 35 one 46 x 46 gun look.
CatalogueEntry KindEntry(const KindImage& image)
{
    const char* path = Intern(std::string("data/images/kinds/") + image.mKey);
    if (image.mKind <= 15) // badges over chain pieces, animated by cel row
        return Strip(image.mKey, 0, 0, 36, 36, path, 4, 10, Art::KIND_BADGE, image.mKind);
    // The gun looks are numbered 8 above the shot they belong to, and that is taken back here: 28
    // is painted with param 20 and 35 with param 27.
    if (image.mKind >= 28)
        return Picture(image.mKey, 0, 46, 0, 46, path, Art::KIND_GUN_LOOK, image.mKind - 8);
    return Picture(image.mKey, 0, 46, 0, 46, path, Art::KIND_SHOT, image.mKind);
}

} // namespace

LayoutTable SharedTable()
{
    LayoutTable table { "game", {} };
    auto& e = table.mEntries;

    // The landscape's water and islands.
    e.push_back(Picture("water0", 0, 64, 0, 64, "data/images/water/water0", Art::WATER_SPRITE, 0));
    e.push_back(Picture("water1", 0, 64, 0, 64, "data/images/water/water1", Art::WATER_SPRITE, 1));
    e.push_back(Picture("water_alph", 0, 400, 0, 120, "data/images/water/water_alph", Art::WATER_BAND, 0));
    e.push_back(Picture("water2", 0, 64, 0, 64, "data/images/water/water2", Art::WATER_SPRITE, 2));
    e.push_back(Picture("water3", 0, 64, 0, 64, "data/images/water/water3", Art::WATER_SPRITE, 3));
    e.push_back(Picture("water_alph2", 0, 800, 0, 120, "data/images/water/water_alph2", Art::WATER_BAND, 1));
    e.push_back(Picture("island_l", 0, 150, 230, 70, "data/images/water/island_l", Art::ISLAND, 0));
    e.push_back(Picture("island_r", 657, 143, 234, 70, "data/images/water/island_r", Art::ISLAND, 1));

    // The vorns and the guns.
    for (int c = 0; c <= 8; ++c) {
        const std::string vorn = "vorn" + std::to_string(c);
        // Index 8 gets no colour rows, only its gun and the index rows. That makes 8 x 12 + 9 x 6
        // = 150 entries for the whole loop.
        if (c < 8)
            for (const VornImage& image : kColourImages)
                e.push_back(VornEntry(vorn + image.mSuffix, "vorns", image, c));
        // The temporary row may end with this statement, as the entry takes copies of its numbers.
        // Six frames of 42 x 66 make an image 396 high.
        e.push_back(VornEntry("gun" + std::to_string(c), "gun", { "", 42, 66, 6, 3, Art::GUN }, c));
        for (const VornImage& image : kIndexImages)
            e.push_back(VornEntry(vorn + image.mSuffix, "vorns", image, c));
    }

    // The software cursors: colours 0 to 7 still, the special shots animated.
    for (int kind = 0; kind < 14; ++kind) {
        const std::string key = "cursor" + std::to_string(kind);
        const char* path = Intern("data/images/interface/cursors/" + key);
        if (kind < 8)
            e.push_back(Picture(Intern(key), 0, 32, 0, 32, path, Art::CURSOR, kind));
        else
            e.push_back(Strip(Intern(key), 0, 0, 32, 32, path, 4, 20, Art::CURSOR, kind));
    }

    e.push_back(Strip("vorn_8_crazy", 0, 0, 36, 36, "data/images/vorns/vorn_8_crazy", 20, 1, Art::VORN_CRAZY, 8));
    e.push_back(Picture("final_vorn", 0, 36, 0, 36, "data/images/vorns/final_vorn", Art::VORN_FINAL, 8));
    e.push_back(Picture("main_gun", 0, 68, 0, 40, "data/images/gun/main_gun", Art::GUN_CARRIAGE));
    e.push_back(Picture("tile_gun", 0, 48, 0, 38, "data/images/gun/tile_gun", Art::RACK_TILE));
    e.push_back(Picture("connector", 0, 16, 0, 30, "data/images/gun/connector", Art::RACK_LINK));
    e.push_back(Picture("blick", 0, 20, 0, 12, "data/images/gun/blick", Art::GLOSS));
    e.push_back(Strip("gold_dust", 0, 0, 8, 8, "data/images/effects/gold_dust", 4, 5, Art::DUST));
    e.push_back(Strip("dempher", 0, 0, 36, 36, "data/images/play/dempher", 4, 7, Art::DEFLECTOR));
    e.push_back(Strip("dempher_arr", 0, 0, 36, 36, "data/images/play/dempher_arr", 4, 7, Art::DEFLECTOR_ARROW));
    e.push_back(Strip("spark_sleif", 0, 0, 16, 16, "data/images/effects/spark_sleif", 6, 5, Art::SPARK));
    e.push_back(Picture("glow", 0, 60, 0, 60, "data/images/effects/glow", Art::GLOW));
    e.push_back(Strip("splash_small", 0, 0, 16, 16, "data/images/effects/splash_small", 4, 7, Art::SPLASH, 0));
    e.push_back(Strip("splash_big", 0, 0, 48, 48, "data/images/effects/splash_big", 6, 6, Art::SPLASH, 1));
    e.push_back(Strip("patel_sm", 0, 0, 12, 12, "data/images/effects/patel_sm", 4, 10, Art::PETAL, 0));
    e.push_back(Strip("patel_bg", 0, 0, 20, 20, "data/images/effects/patel_bg", 4, 10, Art::PETAL, 1));
    e.push_back(Strip("main_bonus", 0, 0, 36, 36, "data/images/kinds/main_bonus", 4, 10, Art::BONUS_RING));
    e.push_back(Picture("clouds", 0, 126, 0, 76, "data/images/effects/clouds", Art::CLOUDS));

    // monetka and vorn_help have no row of their own and hang on the rows for kinds 17 and 18: if
    // such a row were dropped or repeated, its companion would be missing or doubled. As it
    // stands, 32 rows give 34 entries.
    for (const KindImage& image : kKindImages) {
        if (image.mKind == 17) // the coin comes before the runners
            e.push_back(Strip("monetka", 0, 0, 36, 36, "data/images/kinds/monetka", 8, 7, Art::COIN));
        e.push_back(KindEntry(image));
        if (image.mKind == 18) // the aim-guide dot
            e.push_back(Picture("vorn_help", 0, 8, 0, 8, "data/images/kinds/vorn_help", Art::AIM_DOT, 19));
    }
    // These four end the part that GameImageKeys() lists; what follows is not among its keys.
    for (int k = 1; k <= 4; ++k) {
        const std::string key = "diamond" + std::to_string(k);
        e.push_back(Strip(Intern(key), 0, 0, 24, 24, Intern("data/images/play/" + key), 6, 7, Art::GEM, k));
    }

    // The game screen's marker eyes, progress bar and score panels.
    e.push_back(Strip("final_target", 0, 0, 130, 90, "data/images/play/final_target", 10, 1, Art::EYE_MARKER));
    e.push_back(Picture("final_eye", 0, 6, 0, 6, "data/images/play/final_eye", Art::PUPIL));
    e.push_back(Strip("eye_alarm", 0, 0, 20, 20, "data/images/play/eye_alarm", 6, 5, Art::EYE_BLINK));
    e.push_back(Picture("progr_game", 300, 200, 8, 16, "data/images/play/progr_game", Art::PROGRESS, 0));
    e.push_back(Picture("progr_final", 300, 200, 8, 16, "data/images/play/progr_final", Art::PROGRESS, 1));
    e.push_back(Picture("stat_left", 8, 180, 546, 48, "data/images/play/stat_left", Art::HUD_PANEL, 0));
    // Mirrors stat_left about x 400: that one starts at 8, this one ends at 612 + 180 = 792, 8
    // short of 800.
    e.push_back(Picture("stat_right", 612, 180, 546, 48, "data/images/play/stat_right", Art::HUD_PANEL, 1));
    e.push_back(Sheet("btn_menu", 0, 240, 0, 30, "data/images/interface/btn_menu", 3, Art::BUTTON, 1));

    // What the screens and dialogs borrow. The big back of a start button is
    // drawn at the button's place less this rectangle's x and y.
    e.push_back(Picture("dlg", 0, 431, 0, 249, "data/images/interface/dlg", Art::DIALOG));
    // One cel of these sheets is as large as the screens' button rectangles, which carry no image:
    // 510 / 3 = 170 by 40 matches "ok", 450 / 3 = 150 by 44 the main menu's "options", 660 / 3 =
    // 220 by 50 "beginner". Another size here needs new rectangles there.
    e.push_back(Sheet("btn_small", 0, 510, 0, 40, "data/images/interface/btn_small", 3, Art::BUTTON, 0));
    e.push_back(Sheet("btn_medium", 0, 450, 0, 44, "data/images/interface/btn_medium", 3, Art::BUTTON, 0));
    e.push_back(Sheet("btn_big_diff", 0, 660, 0, 50, "data/images/interface/btn_big_diff", 3, Art::BUTTON, 2));
    // With start_adv at 376, 105 the wires land at 376 - 151 = 225 and 105 - 25 = 80.
    e.push_back(Picture("btn_big_back", 151, 475, 25, 120, "data/images/interface/btn_big_back", Art::WIRES));
    e.push_back(Sheet("btn_moreg", 0, 450, 0, 36, "data/images/interface/btn_moreg", 3, Art::BUTTON, 3));
    e.push_back(Sheet("btn_subscr", 0, 450, 0, 36, "data/images/interface/btn_subscr", 3, Art::BUTTON, 3));
    e.push_back(Sheet("btn_tell", 0, 450, 0, 36, "data/images/interface/btn_tell", 3, Art::BUTTON, 3));
    e.push_back(Picture("back_menu", 150, 500, 90, 440, "data/images/interface/back_menu", Art::PANEL));
    e.push_back(Picture("name_field", 100, 231, 104, 30, "data/images/interface/name_field", Art::NAME_FIELD));
    e.push_back(Sheet("map_sm", 0, 64, 0, 16, "data/images/map/map_sm", 4, Art::MAP_MARKER, 0));
    e.push_back(Sheet("map_big", 0, 128, 0, 24, "data/images/map/map_big", 4, Art::MAP_MARKER, 1));
    e.push_back(Picture("map_general", 225, 350, 95, 345, "data/images/map/map_general", Art::MAP_FRAME));
    // The five pieces of the map picture, one per stage, all of one size so
    // that every page can put any piece in any slot.
    e.push_back(Picture("map1", 265, 145, 100, 105, "data/images/map/map1", Art::MAP_PIECE, 1));
    e.push_back(Picture("map2", 415, 145, 100, 105, "data/images/map/map2", Art::MAP_PIECE, 2));
    e.push_back(Picture("map3", 265, 145, 210, 105, "data/images/map/map3", Art::MAP_PIECE, 3));
    e.push_back(Picture("map4", 415, 145, 210, 105, "data/images/map/map4", Art::MAP_PIECE, 4));
    // The odd piece sits midway between the two columns: 340 is 265 plus half the column step of
    // 150.
    e.push_back(Picture("map5", 340, 145, 320, 105, "data/images/map/map5", Art::MAP_PIECE, 5));
    e.push_back(Picture("img_how1", 170, 180, 130, 120, "data/images/interface/img_how1", Art::PICTURE, 0));
    // Params 0 and 1 of Art::PICTURE are taken by these two, so the tip pictures start counting at
    // 2.
    e.push_back(Picture("img_how2", 170, 180, 130, 120, "data/images/interface/img_how2", Art::PICTURE, 1));
    // The credits table has entries with the keys of these three logos too, but as bare 120 x 60
    // rectangles: the place stands there and the image here.
    e.push_back(Picture("rimo_logo", 0, 120, 0, 60, "data/images/interface/rimo_logo", Art::LOGO, 0, "Vorns"));
    e.push_back(Picture("tovel_logo", 0, 120, 0, 60, "data/images/interface/tovel_logo", Art::LOGO, 1, "Kolvi"));
    e.push_back(Picture("brask", 0, 120, 0, 60, "data/images/interface/brask", Art::LOGO, 2, "DejaVu"));

    // Decorations of the levels' landscapes: in front, on the middle layer
    // (stage 3) and behind.
    for (int k = 1; k <= 4; ++k) {
        const std::string front = "dekor" + std::to_string(k) + "_1";
        const std::string middle = "dekor" + std::to_string(k) + "_2";
        // The rectangle is all zeros, so Sized has to carry the image size apart from it: 80 x 60
        // for k = 1 up to 140 x 90 for k = 4. Params 1 to 4, 11 to 14 and 21 to 23 keep the three
        // groups distinct under the one Art::DECOR.
        e.push_back(Sized(Intern(front), 0, 0, 0, 0, Intern("data/images/decor/" + front), 60 + 20 * k, 50 + 10 * k,
            Art::DECOR, k));
        e.push_back(Sized(Intern(middle), 0, 0, 0, 0, Intern("data/images/decor/" + middle), 70, 110 + 10 * k,
            Art::DECOR, 10 + k));
    }
    for (int k = 1; k <= 3; ++k) {
        const std::string back = "dekor_b" + std::to_string(k);
        e.push_back(Sized(Intern(back), 0, 0, 0, 0, Intern("data/images/decor/" + back), 120, 60 + 10 * k,
            Art::DECOR, 20 + k));
    }

    // Tip pictures, under their tips' text keys, where the level statistics
    // screen draws them.
    int picture = 2;
    // The count rises only for tips with a picture, so adding or moving such a tip shifts the
    // params of those after it, while keys and paths stay tied to the tip.
    for (const TipItem& tip : Tips())
        if (tip.mPicture)
            e.push_back(Picture(tip.mKey, 510, 120, 200, 80, Intern(std::string("data/images/tips/") + tip.mKey),
                Art::PICTURE, picture++));
    return table;
}

} // namespace Kolvi::Datagen
