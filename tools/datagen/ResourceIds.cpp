/*
 * Holds the sound ids of the data set and derives each one's file path from the id itself, so that
 * the list and the file names cannot drift apart.
 */
#include "tools/datagen/ResourceIds.h"

#include <cctype>

namespace Kolvi::Datagen {

const std::vector<std::string>& GameSoundIds()
{
    static const std::vector<std::string> ids = { "SOUND_BACK_TR", "SOUND_BLACK_KAPUT", "SOUND_BOMB",
        "SOUND_BOMB_TR", "SOUND_BRULIK", "SOUND_BUTTON", "SOUND_CBOMB_TR", "SOUND_CICI", "SOUND_CLOSE_MUND",
        "SOUND_DBOMB", "SOUND_DBOMB_TR", "SOUND_DEFEAT", "SOUND_FENIX", "SOUND_FENIX_TR", "SOUND_FULL_BAR",
        "SOUND_GUIDE_TR", "SOUND_GUN_MOVE", "SOUND_INTER_0", "SOUND_INTER_1", "SOUND_INTER_2", "SOUND_NINJA",
        "SOUND_NINJA_TR", "SOUND_NON_SL", "SOUND_OPEN_MUND", "SOUND_OUT_SCREEN", "SOUND_PAUSE_TR",
        "SOUND_RAINBOW", "SOUND_RAINBOW_TR", "SOUND_RECOLOR_FENIX", "SOUND_RECOLOR_FENIX_TR", "SOUND_ROCKETB_TR",
        "SOUND_ROCKET_TR", "SOUND_SHOT", "SOUND_SL0_0", "SOUND_SL0_1", "SOUND_SL0_2", "SOUND_SL1", "SOUND_SL2",
        "SOUND_SL3", "SOUND_SL4", "SOUND_SLIDE", "SOUND_SLOW_TR", "SOUND_START", "SOUND_STOLB_0",
        "SOUND_STOLB_1", "SOUND_STOLB_2", "SOUND_SWAP", "SOUND_TRIPLE_ROCK_TR", "SOUND_UP_TR", "SOUND_WARNING",
        "SOUND_WIN" };
    return ids;
}

std::vector<std::string> AllSoundIds()
{
    // The loading sound goes first and the result is a new vector, so callers may change it
    // without touching the shared static list.
    std::vector<std::string> ids = { kLoadingSoundId };
    ids.insert(ids.end(), GameSoundIds().begin(), GameSoundIds().end());
    return ids;
}

std::string SoundPath(const std::string& id)
{
    // The search at position 0 matches only at the very start, so an id without the prefix keeps
    // its whole name: "SOUND_SL0_0" becomes "data/sound/sl0_0".
    std::string name = id.rfind("SOUND_", 0) == 0 ? id.substr(6) : id;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "data/sound/" + name;
}

} // namespace Kolvi::Datagen
