/*
 * Defines the global font and sound handles and fills them by id from the resource manager. Two
 * tables pair the address of each "Game" handle with its id, and the taking loops walk them, fonts
 * first. The font table also serves to clear the pointers again when the fonts are gone. The one
 * "Loading" sound stands outside the tables and is taken by a call of its own, so it doesn't
 * depend on the "Game" group.
 */
#include "game/foundation/ResourceHandles.h"

#include "framework/resources/ResourceManager.h"

namespace Kolvi {

// A new font needs its declaration in the header, a definition here and a row in kGameFonts;
// without the row it would stay null.
Font* FONT_GENERAL = nullptr;
Font* FONT_GENERAL_BLACK = nullptr;
Font* FONT_MINI_SCORE = nullptr;
Font* FONT_NUMBER_SMALL = nullptr;
Font* FONT_STAGE = nullptr;
Font* FONT_STAGE_NAME = nullptr;
Font* FONT_STAT_SCORES_BIG = nullptr;
Font* FONT_STAT_TEXT = nullptr;
Font* FONT_STAT_WHITE = nullptr;
Font* FONT_STAT_YELOW = nullptr;
Font* FONT_TUTORIAL = nullptr;

// The same holds for sounds and kGameSounds, where a handle without a row would stay 0.
int32_t SOUND_BACK_TR = 0;
int32_t SOUND_BLACK_KAPUT = 0;
int32_t SOUND_BOMB = 0;
int32_t SOUND_BOMB_TR = 0;
int32_t SOUND_BRULIK = 0;
int32_t SOUND_BUTTON = 0;
int32_t SOUND_CBOMB_TR = 0;
int32_t SOUND_CICI = 0;
int32_t SOUND_CLOSE_MUND = 0;
int32_t SOUND_DBOMB = 0;
int32_t SOUND_DBOMB_TR = 0;
int32_t SOUND_DEFEAT = 0;
int32_t SOUND_FENIX = 0;
int32_t SOUND_FENIX_TR = 0;
int32_t SOUND_FULL_BAR = 0;
int32_t SOUND_GUIDE_TR = 0;
int32_t SOUND_GUN_MOVE = 0;
int32_t SOUND_INTER_0 = 0;
int32_t SOUND_INTER_1 = 0;
int32_t SOUND_INTER_2 = 0;
int32_t SOUND_NINJA = 0;
int32_t SOUND_NINJA_TR = 0;
int32_t SOUND_NON_SL = 0;
int32_t SOUND_OPEN_MUND = 0;
int32_t SOUND_OUT_SCREEN = 0;
int32_t SOUND_PAUSE_TR = 0;
int32_t SOUND_RAINBOW = 0;
int32_t SOUND_RAINBOW_TR = 0;
int32_t SOUND_RECOLOR_FENIX = 0;
int32_t SOUND_RECOLOR_FENIX_TR = 0;
int32_t SOUND_ROCKETB_TR = 0;
int32_t SOUND_ROCKET_TR = 0;
int32_t SOUND_SHOT = 0;
int32_t SOUND_SL0_0 = 0;
int32_t SOUND_SL0_1 = 0;
int32_t SOUND_SL0_2 = 0;
int32_t SOUND_SL1 = 0;
int32_t SOUND_SL2 = 0;
int32_t SOUND_SL3 = 0;
int32_t SOUND_SL4 = 0;
int32_t SOUND_SLIDE = 0;
int32_t SOUND_SLOW_TR = 0;
int32_t SOUND_START = 0;
int32_t SOUND_STOLB_0 = 0;
int32_t SOUND_STOLB_1 = 0;
int32_t SOUND_STOLB_2 = 0;
int32_t SOUND_SWAP = 0;
int32_t SOUND_TRIPLE_ROCK_TR = 0;
int32_t SOUND_UP_TR = 0;
int32_t SOUND_WARNING = 0;
int32_t SOUND_WIN = 0;
// Has no row in kGameSounds on purpose of order: TakeLoadingResourceIds takes it separately.
int32_t SOUND_START_GAME = 0;

namespace {

// Each handle beside its id, which is its own name.
#define KOLVI_HANDLE(name) { #name, &name }

// Holds the address of the global pointer, not its value, so that taking and forgetting write to
// the global itself.
struct FontHandle {
    const char* mId;
    Font** mHandle;
};

struct SoundHandle {
    const char* mId;
    int32_t* mHandle;
};

// KOLVI_HANDLE(FONT_STAGE) becomes { "FONT_STAGE", &FONT_STAGE }, so renaming a variable also
// changes the id that is asked for. The spelling must therefore stay that of the resource id, as
// in FONT_STAT_YELOW.
const FontHandle kGameFonts[] = {
    KOLVI_HANDLE(FONT_GENERAL),
    KOLVI_HANDLE(FONT_GENERAL_BLACK),
    KOLVI_HANDLE(FONT_MINI_SCORE),
    KOLVI_HANDLE(FONT_NUMBER_SMALL),
    KOLVI_HANDLE(FONT_STAGE),
    KOLVI_HANDLE(FONT_STAGE_NAME),
    KOLVI_HANDLE(FONT_STAT_SCORES_BIG),
    KOLVI_HANDLE(FONT_STAT_TEXT),
    KOLVI_HANDLE(FONT_STAT_WHITE),
    KOLVI_HANDLE(FONT_STAT_YELOW),
    KOLVI_HANDLE(FONT_TUTORIAL),
};

// The row order decides which handles are already set when an id turns out to be missing.
const SoundHandle kGameSounds[] = {
    KOLVI_HANDLE(SOUND_BACK_TR),
    KOLVI_HANDLE(SOUND_BLACK_KAPUT),
    KOLVI_HANDLE(SOUND_BOMB),
    KOLVI_HANDLE(SOUND_BOMB_TR),
    KOLVI_HANDLE(SOUND_BRULIK),
    KOLVI_HANDLE(SOUND_BUTTON),
    KOLVI_HANDLE(SOUND_CBOMB_TR),
    KOLVI_HANDLE(SOUND_CICI),
    KOLVI_HANDLE(SOUND_CLOSE_MUND),
    KOLVI_HANDLE(SOUND_DBOMB),
    KOLVI_HANDLE(SOUND_DBOMB_TR),
    KOLVI_HANDLE(SOUND_DEFEAT),
    KOLVI_HANDLE(SOUND_FENIX),
    KOLVI_HANDLE(SOUND_FENIX_TR),
    KOLVI_HANDLE(SOUND_FULL_BAR),
    KOLVI_HANDLE(SOUND_GUIDE_TR),
    KOLVI_HANDLE(SOUND_GUN_MOVE),
    KOLVI_HANDLE(SOUND_INTER_0),
    KOLVI_HANDLE(SOUND_INTER_1),
    KOLVI_HANDLE(SOUND_INTER_2),
    KOLVI_HANDLE(SOUND_NINJA),
    KOLVI_HANDLE(SOUND_NINJA_TR),
    KOLVI_HANDLE(SOUND_NON_SL),
    KOLVI_HANDLE(SOUND_OPEN_MUND),
    KOLVI_HANDLE(SOUND_OUT_SCREEN),
    KOLVI_HANDLE(SOUND_PAUSE_TR),
    KOLVI_HANDLE(SOUND_RAINBOW),
    KOLVI_HANDLE(SOUND_RAINBOW_TR),
    KOLVI_HANDLE(SOUND_RECOLOR_FENIX),
    KOLVI_HANDLE(SOUND_RECOLOR_FENIX_TR),
    KOLVI_HANDLE(SOUND_ROCKETB_TR),
    KOLVI_HANDLE(SOUND_ROCKET_TR),
    KOLVI_HANDLE(SOUND_SHOT),
    KOLVI_HANDLE(SOUND_SL0_0),
    KOLVI_HANDLE(SOUND_SL0_1),
    KOLVI_HANDLE(SOUND_SL0_2),
    KOLVI_HANDLE(SOUND_SL1),
    KOLVI_HANDLE(SOUND_SL2),
    KOLVI_HANDLE(SOUND_SL3),
    KOLVI_HANDLE(SOUND_SL4),
    KOLVI_HANDLE(SOUND_SLIDE),
    KOLVI_HANDLE(SOUND_SLOW_TR),
    KOLVI_HANDLE(SOUND_START),
    KOLVI_HANDLE(SOUND_STOLB_0),
    KOLVI_HANDLE(SOUND_STOLB_1),
    KOLVI_HANDLE(SOUND_STOLB_2),
    KOLVI_HANDLE(SOUND_SWAP),
    KOLVI_HANDLE(SOUND_TRIPLE_ROCK_TR),
    KOLVI_HANDLE(SOUND_UP_TR),
    KOLVI_HANDLE(SOUND_WARNING),
    KOLVI_HANDLE(SOUND_WIN),
};

#undef KOLVI_HANDLE

} // namespace

// The manager must not be null. If SOUND_BOMB, the third sound, is missing, all fonts and the two
// sounds before it are set and nothing after it is asked for.
bool TakeGameResourceIds(ResourceManager* manager)
{
    // One try block spans both loops, so a missing font also keeps the sounds from being taken.
    // Exceptions of other types pass through to the caller.
    try {
        for (const FontHandle& font : kGameFonts)
            *font.mHandle = manager->RequireFont(font.mId);
        for (const SoundHandle& sound : kGameSounds)
            *sound.mHandle = manager->RequireSound(sound.mId);
    } catch (const ResourceManagerException&) {
        return false;
    }
    return true;
}

// Clears only the pointers and frees nothing. The sound handles are plain numbers and keep their
// values.
void ForgetGameFonts()
{
    for (const FontHandle& font : kGameFonts)
        *font.mHandle = nullptr;
}

bool TakeLoadingResourceIds(ResourceManager* manager)
{
    try {
        // When the call throws, the assignment doesn't happen and the handle keeps its earlier
        // value.
        SOUND_START_GAME = manager->RequireSound("SOUND_START_GAME");
    } catch (const ResourceManagerException&) {
        return false;
    }
    return true;
}

} // namespace Kolvi
