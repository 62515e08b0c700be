#pragma once

#include <cstdint>

namespace Kolvi {

class Font;
class ResourceManager;

// One handle per resource id of the manifest, named as the id. Fonts are the
// resource manager's; sounds are ids for the application's sound calls. Null
// or 0 until taken; the loading thread takes the "Game" ones, so the main
// thread reads them only once loading is complete.

// Group "Game": fonts.
extern Font* FONT_GENERAL;
extern Font* FONT_GENERAL_BLACK;
extern Font* FONT_MINI_SCORE;
extern Font* FONT_NUMBER_SMALL;
extern Font* FONT_STAGE;
extern Font* FONT_STAGE_NAME;
extern Font* FONT_STAT_SCORES_BIG;
extern Font* FONT_STAT_TEXT;
extern Font* FONT_STAT_WHITE;
extern Font* FONT_STAT_YELOW;
extern Font* FONT_TUTORIAL;

// Group "Game": sounds.
extern int32_t SOUND_BACK_TR;
extern int32_t SOUND_BLACK_KAPUT;
extern int32_t SOUND_BOMB;
extern int32_t SOUND_BOMB_TR;
extern int32_t SOUND_BRULIK;
extern int32_t SOUND_BUTTON;
extern int32_t SOUND_CBOMB_TR;
extern int32_t SOUND_CICI;
extern int32_t SOUND_CLOSE_MUND;
extern int32_t SOUND_DBOMB;
extern int32_t SOUND_DBOMB_TR;
extern int32_t SOUND_DEFEAT;
extern int32_t SOUND_FENIX;
extern int32_t SOUND_FENIX_TR;
extern int32_t SOUND_FULL_BAR;
extern int32_t SOUND_GUIDE_TR;
extern int32_t SOUND_GUN_MOVE;
extern int32_t SOUND_INTER_0;
extern int32_t SOUND_INTER_1;
extern int32_t SOUND_INTER_2;
extern int32_t SOUND_NINJA;
extern int32_t SOUND_NINJA_TR;
extern int32_t SOUND_NON_SL;
extern int32_t SOUND_OPEN_MUND;
extern int32_t SOUND_OUT_SCREEN;
extern int32_t SOUND_PAUSE_TR;
extern int32_t SOUND_RAINBOW;
extern int32_t SOUND_RAINBOW_TR;
extern int32_t SOUND_RECOLOR_FENIX;
extern int32_t SOUND_RECOLOR_FENIX_TR;
extern int32_t SOUND_ROCKETB_TR;
extern int32_t SOUND_ROCKET_TR;
extern int32_t SOUND_SHOT;
extern int32_t SOUND_SL0_0;
extern int32_t SOUND_SL0_1;
extern int32_t SOUND_SL0_2;
extern int32_t SOUND_SL1;
extern int32_t SOUND_SL2;
extern int32_t SOUND_SL3;
extern int32_t SOUND_SL4;
extern int32_t SOUND_SLIDE;
extern int32_t SOUND_SLOW_TR;
extern int32_t SOUND_START;
extern int32_t SOUND_STOLB_0;
extern int32_t SOUND_STOLB_1;
extern int32_t SOUND_STOLB_2;
extern int32_t SOUND_SWAP;
extern int32_t SOUND_TRIPLE_ROCK_TR;
extern int32_t SOUND_UP_TR;
extern int32_t SOUND_WARNING;
extern int32_t SOUND_WIN;

// Group "Loading".
extern int32_t SOUND_START_GAME;

// Takes the 11 fonts, then the 51 sounds of group "Game", in the order above.
// The first missing id ends the taking with false: the handles taken before
// it keep their values, the rest stay as they were.
bool TakeGameResourceIds(ResourceManager* manager);
// Takes SOUND_START_GAME; false when it is missing.
bool TakeLoadingResourceIds(ResourceManager* manager);
// The font handles back to null, once the manager has unloaded the fonts.
void ForgetGameFonts();

} // namespace Kolvi
