#include "tools/datagen/Catalogue.h"

// The layout table of every screen. Screens with a panel put it at the shared
// "back_menu" rectangle (x 150 to 650, y 90 to 530) and the poles at the
// sides; image buttons are one cel of their shared image wide.

namespace Kolvi::Datagen {

namespace {

// Both poles; the screens take the size from the stage's pole image.
void AddPoles(std::vector<CatalogueEntry>& e)
{
    e.push_back(Place("stolb_left", -30, 101, 0, 600));
    e.push_back(Place("stolb_right", 730, 101, 0, 600));
}

LayoutTable CompanyLogo()
{
    return { "comp_l",
        { Picture("comp_logo", 200, 400, 230, 140, "data/images/comp_l/comp_logo", Art::LOGO, 3, "Vorns Project") } };
}

LayoutTable GameLogo()
{
    return { "game_l",
        { Picture("logo_game", 150, 500, 170, 180, "data/images/game_l/logo_game", Art::LOGO, 4, "VORNS") } };
}

// The six wires of the decorative flock lie in "btn_big_back", drawn behind
// each start button.
LayoutTable MainMenu()
{
    LayoutTable t { "main", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Picture("menu_logo", 290, 220, 4, 64, "data/images/main/menu_logo", Art::LOGO, 5, "Vorns"));
    e.push_back(Sheet("start_adv", 376, 540, 105, 60, "data/images/main/start_adv", 3, Art::BUTTON, 4, "Adventure"));
    e.push_back(Sheet("start_arc", 376, 540, 263, 60, "data/images/main/start_arc", 3, Art::BUTTON, 4, "Arcade"));
    e.push_back(Sheet("start_act", 376, 540, 420, 60, "data/images/main/start_act", 3, Art::BUTTON, 4, "Action"));
    // The greeting is drawn 500 wide from x - width, one "is_not_you" height
    // above y.
    e.push_back(Place("welcome", 650, 500, 541, 24));
    e.push_back(Sheet("is_not_you", 655, 270, 516, 24, "data/images/main/is_not_you", 3, Art::BUTTON, 5, "Not you?"));
    e.push_back(Place("options", 85, 150, 542, 44));
    e.push_back(Place("highscore", 245, 150, 542, 44));
    e.push_back(Place("help", 405, 150, 542, 44));
    e.push_back(Place("exit", 565, 150, 542, 44));
    e.push_back(Place("more_games", 80, 150, 8, 36));
    e.push_back(Place("tell_a_frend", 80, 150, 48, 36));
    e.push_back(Place("subscribe", 570, 150, 8, 36));
    e.push_back(Picture("copyright1", 570, 150, 48, 36, "data/images/main/copyright1", Art::BUTTON, 6, "Website"));
    // The footer is drawn centred on (x, y).
    e.push_back(Sized("copyright", 400, 240, 592, 14, "data/images/main/copyright", 240, 14, Art::LABEL, 0,
        "\xA9 The Vorns project"));
    return t;
}

// The options screen and the in-game menu share the controls; the in-game
// menu has its own title and four buttons.
LayoutTable Options(bool inGame)
{
    LayoutTable t { inGame ? "gmenu" : "options", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    // Captions are drawn with their baseline at y.
    e.push_back(Place(inGame ? "game_m_tit" : "options", 330, 200, 128, 24));
    e.push_back(Place("disp_mode", 200, 200, 192, 22));
    e.push_back(Place("custom_cursor", 200, 200, 238, 22));
    e.push_back(Place("accelerator", 200, 200, 284, 22));
    e.push_back(Place("music", 200, 160, 346, 22));
    e.push_back(Place("sound", 200, 160, 398, 22));
    e.push_back(Sheet("check_box", 430, 64, 170, 32, "data/images/interface/check_box", 2, Art::CHECKBOX));
    e.push_back(Place("custom_chk", 430, 64, 216, 32));
    e.push_back(Place("accel_chk", 430, 64, 262, 32));
    e.push_back(Sheet("slider", 380, 36, 0, 12, "data/images/interface/slider", 3, Art::SLIDER_TRACK));
    e.push_back(Picture("center", 0, 20, 0, 28, "data/images/interface/center", Art::SLIDER_THUMB));
    e.push_back(Place("music_sl", 380, 200, 326, 30));
    e.push_back(Place("sound_sl", 380, 200, 378, 30));
    if (inGame) {
        e.push_back(Place("ok", 225, 170, 430, 40));
        e.push_back(Place("credits", 405, 170, 430, 40));
        e.push_back(Place("help", 225, 170, 478, 40));
        e.push_back(Place("quit", 405, 170, 478, 40));
    } else {
        e.push_back(Place("ok", 225, 170, 460, 40));
        e.push_back(Place("credits", 405, 170, 460, 40));
    }
    return t;
}

LayoutTable Map()
{
    LayoutTable t { "map", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("map_tit", 250, 300, 443, 20));
    e.push_back(Place("ok", 225, 170, 488, 40));
    e.push_back(Place("back", 405, 170, 488, 40));
    return t;
}

LayoutTable Difficulty()
{
    LayoutTable t { "skill", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("skill_tit", 250, 300, 110, 24));
    e.push_back(Place("beginner", 290, 220, 180, 50));
    e.push_back(Place("advanced", 290, 220, 250, 50));
    e.push_back(Place("expert", 290, 220, 320, 50));
    e.push_back(Place("ok", 315, 170, 470, 40));
    return t;
}

LayoutTable Continue()
{
    LayoutTable t { "contin", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("cont_tit", 250, 300, 105, 24));
    e.push_back(Place("want_cont", 170, 460, 140, 22));
    e.push_back(Place("stage_text", 170, 460, 175, 22));
    e.push_back(Place("name_text", 170, 460, 200, 22));
    e.push_back(Place("diff_text", 170, 460, 230, 22));
    e.push_back(Place("score_text", 170, 460, 262, 22));
    e.push_back(Place("score_numb", 170, 460, 286, 34));
    e.push_back(Place("cont_sav", 290, 220, 335, 50));
    e.push_back(Place("start_new", 290, 220, 395, 50));
    e.push_back(Place("back", 315, 170, 470, 40));
    return t;
}

LayoutTable Help()
{
    LayoutTable t { "help", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("mode_tit", 250, 300, 100, 24));
    e.push_back(Place("help_txt_1", 360, 270, 130, 50));
    e.push_back(Place("help_txt_2", 360, 270, 185, 38));
    e.push_back(Place("help_txt_3", 360, 270, 228, 38));
    e.push_back(Place("help_txt_4", 360, 270, 346, 38));
    e.push_back(Place("help_txt_5", 360, 270, 388, 38));
    e.push_back(Place("gun1", 215, 42, 318, 66));
    e.push_back(Place("gun2", 290, 42, 318, 66));
    e.push_back(Place("monetka", 400, 36, 300, 36));
    e.push_back(Place("bonus1", 465, 36, 300, 36));
    e.push_back(Place("bonus2", 525, 36, 300, 36));
    e.push_back(Place("bonus3", 585, 36, 300, 36));
    e.push_back(Sheet("check_box", 180, 64, 434, 32, "data/images/interface/check_box", 2, Art::CHECKBOX));
    e.push_back(Place("dont_show", 220, 360, 440, 20));
    e.push_back(Place("ok", 315, 170, 478, 40));
    e.push_back(Place("<", 200, 40, 484, 30));
    e.push_back(Place(">", 560, 40, 484, 30));
    return t;
}

LayoutTable Credits()
{
    LayoutTable t { "credits", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("credit_tit", 250, 300, 105, 24));
    e.push_back(Place("devel_by", 180, 440, 145, 40));
    e.push_back(Place("music_by", 180, 440, 190, 40));
    e.push_back(Place("devel_on", 180, 440, 235, 40));
    e.push_back(Place("sound_by", 180, 440, 280, 40));
    e.push_back(Place("copyright", 180, 440, 325, 30));
    e.push_back(Place("rimo_logo", 190, 120, 372, 60));
    e.push_back(Place("tovel_logo", 340, 120, 372, 60));
    e.push_back(Place("brask", 490, 120, 372, 60));
    e.push_back(Place("ok", 315, 170, 470, 40));
    return t;
}

LayoutTable Players()
{
    LayoutTable t { "player", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("player_sel", 320, 240, 132, 24));
    e.push_back(Picture("back_sel", 250, 300, 145, 240, "data/images/player/back_sel", Art::PANEL, 1));
    e.push_back(Place("pl_list", 262, 240, 155, 220));
    e.push_back(Picture("sel_a", 0, 240, 0, 22, "data/images/player/sel_a", Art::SELECT_BAR, 0));
    e.push_back(Picture("sel_n", 0, 240, 0, 22, "data/images/player/sel_n", Art::SELECT_BAR, 1));
    e.push_back(Sheet("up", 0, 72, 0, 36, "data/images/player/up", 2, Art::ARROW_BUTTON, 0));
    e.push_back(Sheet("down", 0, 72, 0, 36, "data/images/player/down", 2, Art::ARROW_BUTTON, 1));
    e.push_back(Place("done", 225, 170, 400, 40));
    e.push_back(Place("delete", 405, 170, 400, 40));
    e.push_back(Place("cancel", 225, 170, 450, 40));
    e.push_back(Place("create_pl", 405, 170, 458, 24));
    return t;
}

// Statistic line n has its label right-aligned in the rectangle and its value
// to the right of it; arcade mode has its own places for four lines.
LayoutTable NextLevel()
{
    LayoutTable t { "nextlev", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("next_lev_tit", 250, 300, 100, 24));
    e.push_back(Place("lev_score", 250, 300, 128, 22));
    e.push_back(Place("shots", 170, 220, 185, 20));
    e.push_back(Place("fired_arc", 170, 220, 190, 20));
    e.push_back(Place("max_chain", 170, 220, 209, 20));
    e.push_back(Place("max_dropped", 170, 220, 220, 20));
    e.push_back(Place("combo", 170, 220, 233, 20));
    e.push_back(Place("max_com_arc", 170, 220, 250, 20));
    e.push_back(Place("coins", 170, 220, 257, 20));
    e.push_back(Place("coins_arc", 170, 220, 280, 20));
    e.push_back(Place("lost_shot", 170, 220, 281, 20));
    e.push_back(Place("gems", 170, 220, 305, 20));
    e.push_back(Place("overal_scores", 250, 300, 335, 20));
    e.push_back(Place("stage_name", 180, 440, 385, 20));
    e.push_back(Place("new_record", 180, 440, 408, 20));
    e.push_back(Place("stage_tit", 250, 300, 160, 20));
    e.push_back(Place("tip", 170, 60, 432, 20));
    e.push_back(Place("tips_rect", 235, 390, 432, 46));
    e.push_back(Place("ok", 315, 170, 484, 40));
    return t;
}

LayoutTable Scores()
{
    LayoutTable t { "score", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    e.push_back(Place("mode_tit", 250, 300, 104, 24));
    // The first row's cells; row i lies i cell heights lower.
    e.push_back(Place("numb", 190, 50, 140, 26));
    e.push_back(Place("scores", 245, 150, 140, 26));
    e.push_back(Place("names", 415, 190, 140, 26));
    e.push_back(Place("ok", 405, 170, 470, 40));
    e.push_back(Place("clear", 225, 170, 470, 40));
    e.push_back(Place("<", 200, 40, 418, 30));
    e.push_back(Place(">", 560, 40, 418, 30));
    return t;
}

// Lines are centred on the window whatever their x; only y counts.
LayoutTable StageComplete()
{
    LayoutTable t { "stage", {} };
    auto& e = t.mEntries;
    e.push_back(Place("congra", 200, 400, 170, 42));
    e.push_back(Place("stage_complete", 200, 400, 250, 42));
    e.push_back(Place("winner1", 200, 400, 150, 42));
    e.push_back(Place("you_are_now", 200, 400, 260, 42));
    e.push_back(Place("ok", 315, 170, 480, 40));
    return t;
}

// The play area lies between the poles; the menu button is a third of its
// rectangle wide.
LayoutTable GameScreen()
{
    LayoutTable t { "game_st", {} };
    auto& e = t.mEntries;
    AddPoles(e);
    // The menu button, a third of this wide, comes to rest one slide step
    // (20 pixels) right of here when a level starts.
    e.push_back(Place("menu", 692, 240, 6, 30));
    e.push_back(Place("stage", 18, 160, 552, 20));
    e.push_back(Place("scores", 18, 160, 572, 20));
    // Lives and coins are drawn with their baseline at y.
    e.push_back(Place("lives", 652, 40, 580, 20));
    e.push_back(Place("gold", 724, 50, 580, 20));
    return t;
}

} // namespace

std::vector<LayoutTable> ScreenTables()
{
    return { CompanyLogo(), GameLogo(), MainMenu(), Options(false), Options(true), Map(), Difficulty(), Continue(),
        Help(), Credits(), Players(), NextLevel(), Scores(), StageComplete(), GameScreen() };
}

} // namespace Kolvi::Datagen
