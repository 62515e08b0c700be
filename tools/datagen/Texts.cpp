/*
 * Gathers the fixed texts, the tips and the generated level names into one text table and writes
 * it as a .ddt file under data. The three lists share one set of keys, so a new key has to differ
 * from those in the other two as well. WriteTextTable first checks the uncut strings, then builds
 * the records and encodes them; TextTable alone cuts what is too long without a message. Level
 * names come from a fixed seed, so every run gives the same table.
 */
#include "tools/datagen/Texts.h"

#include "framework/util/Random.h"
#include "game/foundation/DataWriters.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Output.h"

#include <cstring>
#include <set>

namespace Kolvi::Datagen {

// Built on the first call; later calls return the same list. The keys are looked up as they are
// spelled here, so an odd spelling such as "congra" or "lost_live" has to stay unless the code
// that asks for it changes too.
const std::vector<TextItem>& FixedTexts()
{
    static const std::vector<TextItem> texts = {
        // The game screen.
        { "razdel", "," },
        { "pause", "Paused" },
        { "menu", "Menu" },
        { "stage", "Stage" },
        { "try_again", "Try again" },
        { "last_life", "This is your last life!" },
        { "lost_live", "You lost a life" },
        { "game_over", "Game over" },
        { "level_up", "Level complete" },
        { "congra", "Congratulations" },
        { "you_erned", "You earned" },
        { "excelent_result", "An excellent result!" },
        { "combo_game", "Combo" },
        { "chain_game", "Chain" },
        { "bonus_score", "Bonus" },
        { "loading", "Loading" },
        { "wait", "Please wait..." },
        // Main menu.
        { "options", "Options" },
        { "highscore", "High scores" },
        { "help", "Help" },
        { "exit", "Exit" },
        { "start", "Start" },
        { "more_games", "More games" },
        { "subscribe", "Subscribe" },
        { "tell_a_frend", "Tell a friend" },
        { "welcome", "Welcome" },
        { "create_pl_tit", "New player" },
        { "enter_name", "Please type your name:" },
        { "exit_from_game", "Exit" },
        { "exit_dlg", "Do you really want to leave Vorns?" },
        // Continue and difficulty.
        { "cont_tit", "Continue game" },
        { "want_cont", "Do you want to go on?" },
        { "diff_text", "Difficulty:" },
        { "beginner", "Beginner" },
        { "advanced", "Advanced" },
        { "expert", "Expert" },
        { "score_text", "Your score" },
        { "back", "Back" },
        { "cont_sav", "Continue" },
        { "start_new", "Start anew" },
        { "new_game", "New game" },
        { "new_game_start", "Your saved game will be lost. Start a new game?" },
        { "skill_tit", "Choose the difficulty" },
        // Map.
        { "map_tit_dlg", "Start here" },
        { "map_dlg_text", "Your progress in this mode starts again from the level you chose. Go on?" },
        // Level statistics.
        { "next_lev_tit", "Level complete" },
        { "lev_score", "Level score" },
        { "shots", "Shots fired:" },
        { "max_chain", "Longest chain:" },
        { "max_dropped", "Most dropped:" },
        { "combo", "Best combo:" },
        { "coins", "Coins:" },
        { "lost_shot", "Shots lost:" },
        { "gems", "Gems:" },
        { "overal_scores", "Total score" },
        { "tip", "Tip:" },
        { "new_record", "A new record!" },
        { "old_record", "Record:" },
        { "continue", "Continue" },
        // Stage complete.
        { "stage_complete", "Stage complete" },
        { "you_are_now", "You have reached" },
        { "winner", "Winner" },
        { "the_winner", "You are the winner!" },
        { "prol0", "the first pass" },
        { "prol1", "the second pass" },
        { "prol2", "the third pass" },
        { "prol3", "the fourth pass" },
        { "prol4", "the fifth pass" },
        { "ok", "OK" },
        // Help.
        { "how_play", "How to play" },
        { "adventure", "Adventure" },
        { "arcade", "Arcade" },
        { "actions", "Action" },
        { "help_txt_1", "Chains of vorns roll along the tracks. Stop them before they reach the eye at the end!" },
        { "help_txt_1_2", "The field of vorns comes down. Keep it above the line at the bottom!" },
        { "help_txt_1_3", "The tracks never run empty. Fill the bar to clear the level!" },
        { "help_txt_2", "Aim with the mouse and click to shoot. Three of a colour vanish." },
        { "help_txt_3", "Right click swaps the vorn in the gun with one from the rack." },
        { "help_txt_4", "Pop bonus vorns for bombs, rockets and more." },
        { "help_txt_5", "Shoot coins and gems for extra points and lives." },
        { "dont_show", "Do not show this before a game" },
        // Credits.
        { "credit_tit", "Credits" },
        { "devel_by", "Made by the Vorns project" },
        { "music_by", "Pictures and sounds made by the Vorns data tools" },
        { "devel_on", "Built on the Kolvi framework" },
        { "sound_by", "Letters drawn with the DejaVu fonts" },
        { "copyright", "\xA9 The Vorns project" },
        // Options and the in-game menu.
        { "disp_mode", "Full screen" },
        { "sound", "Sound" },
        { "music", "Music" },
        { "custom_cursor", "Game cursor" },
        { "accelerator", "Acceleration" },
        { "credits", "Credits" },
        { "game_m_tit", "Game menu" },
        { "resume", "Resume" },
        { "quit_game", "Quit game" },
        { "quit_tit", "Quit game" },
        { "quit_text", "Your game will be saved. Leave it now?" },
        // High scores.
        { "names", "Nobody" },
        { "clear", "Clear" },
        { "clear_scores", "Clear scores" },
        { "clear_quest", "Empty this table of high scores?" },
        // Players.
        { "player_sel", "Choose a player" },
        { "done", "Done" },
        { "delete", "Delete" },
        { "cancel", "Cancel" },
        { "create_pl", "New player" },
        { "del_tit", "Delete player" },
        { "del_text_profile", "Delete this player and all of the progress?" },
        // Dialogs.
        { "yes", "Yes" },
        { "no", "No" },
        { "prof_tit_uniq", "Name taken" },
        { "prof_uniq", "A player of this name exists already." },
    };
    return texts;
}

const std::vector<TipItem>& Tips()
{
    // The numbers quoted in these texts, such as twenty coins or 1,000 points, are plain wording:
    // nothing in this code ties them to the rules of the game, so a change there has to be
    // repeated here.
    static const std::vector<TipItem> tips = {
        { "tip_swap", "Right click swaps the loaded vorn with the rack slot above which the gun stands.", true },
        { "tip_rack", "Drag the gun along the rack, or turn the wheel, to pick another slot.", false },
        { "tip_bonus", "A ringed vorn carries a bonus. Pop it with its neighbours to use it.", true },
        { "tip_coins", "Twenty coins give one more life.", true },
        { "tip_gems", "A destroyed chain drops a gem. Shoot it for 1,000 points.", false },
        { "tip_chain", "When a gap closes on the same colour, the chain reacts again.", false },
        { "tip_deflect", "Shots that pass a deflector fly on in the direction of its arrow.", true },
        { "tip_bank", "Shots bounce off the posts at both sides.", false },
        { "tip_grid", "Pieces that no longer hang from the top fall away for 200 points each.", true },
        { "tip_guide", "The aim guide shows where your shot will land.", false },
    };
    return tips;
}

namespace {

// A level name is one word of mFirst and one of mSecond, so any pair has to read well and both
// lists need at least one word.
struct StageWords {
    std::vector<const char*> mFirst;
    std::vector<const char*> mSecond;
};

// Indexed by stage - 1, so the rows stand in stage order. There must be kStageCount of them: a
// missing row would compile as empty lists and make LevelNames take a remainder by zero. The lists
// are filled during static initialisation, so an initialiser in another file must not call
// LevelNames.
const StageWords kStageWords[kStageCount] = {
    { { "Green", "Sunny", "Quiet", "Windy", "Golden", "Clover", "Daisy", "Honey" },
        { "Meadow", "Field", "Hill", "Path", "Garden", "Hedge", "Orchard", "Glade" } },
    { { "Blue", "Misty", "Still", "Silver", "Reedy", "Calm", "Deep", "Pebble" },
        { "Lake", "Shore", "Island", "Bay", "Pond", "Jetty", "Ripple", "Cove" } },
    { { "Dark", "Mossy", "Old", "Tall", "Hidden", "Leafy", "Shady", "Fern" },
        { "Forest", "Grove", "Thicket", "Clearing", "Woods", "Trail", "Hollow", "Timber" } },
    { { "Coral", "Warm", "Palm", "Bright", "Turquoise", "Sandy", "Shell", "Lazy" },
        { "Lagoon", "Reef", "Beach", "Atoll", "Tide", "Harbour", "Dune", "Current" } },
    { { "High", "Rocky", "Snowy", "Cold", "Stony", "Steep", "Lofty", "Frosty" },
        { "Peak", "Ridge", "Pass", "Summit", "Cliff", "Glacier", "Slope", "Crag" } },
};

} // namespace

// Two draws make each name, whatever the lengths of the lists, so adding a word to one stage
// changes the names of that stage and leaves the others alone. Adding a level or a pass shifts the
// draws of all that follow. Names may repeat, since nothing compares them; with eight words in
// each list a stage has 64 pairs for its 50 names. Only the keys have to differ.
std::vector<std::pair<std::string, std::string>> LevelNames()
{
    std::vector<std::pair<std::string, std::string>> names;
    MersenneTwister random;
    random.Seed(0x4E414D45); // the names family
    for (int stage = 1; stage <= kStageCount; ++stage) {
        const StageWords& words = kStageWords[stage - 1];
        for (int level = 1; level <= kLevelCount; ++level) {
            for (int pass = 0; pass < kPassCount; ++pass) {
                // The two draws stand in separate statements: within one expression their order
                // could differ between compilers, and with it the names.
                const char* first = words.mFirst[static_cast<size_t>(random.Next()) % words.mFirst.size()];
                const char* second = words.mSecond[static_cast<size_t>(random.Next()) % words.mSecond.size()];
                names.emplace_back(LevelNameKey(stage, level, pass), std::string(first) + " " + second);
            }
        }
    }
    return names;
}

namespace {

// Keys and texts too long for their fields are cut here and refused by
// WriteTextTable.
TextEntry Entry(const std::string& key, const std::string& text)
{
    TextEntry entry;
    // For a string that fills or overruns its field the last byte is not written here, so the
    // closing zero comes from the initial state of TextEntry; shorter strings are padded with
    // zeros.
    std::strncpy(entry.mKey, key.c_str(), sizeof(entry.mKey) - 1);
    std::strncpy(entry.mText, text.c_str(), sizeof(entry.mText) - 1);
    return entry;
}

} // namespace

std::vector<TextEntry> TextTable()
{
    std::vector<TextEntry> table;
    for (const TextItem& item : FixedTexts())
        table.push_back(Entry(item.mKey, item.mText));
    for (const TipItem& tip : Tips())
        table.push_back(Entry(tip.mKey, tip.mText));
    for (const auto& [key, text] : LevelNames())
        table.push_back(Entry(key, text));
    return table;
}

std::string TextTablePath()
{
    return std::string("data/") + kTextTableName + ".ddt";
}

bool CheckTextSizes(std::string& error)
{
    // The check works on the source strings, since the entries of TextTable are already cut to
    // size and would all seem to fit.
    std::vector<std::pair<std::string, std::string>> all;
    for (const TextItem& item : FixedTexts())
        all.emplace_back(item.mKey, item.mText);
    for (const TipItem& tip : Tips())
        all.emplace_back(tip.mKey, tip.mText);
    for (const auto& name : LevelNames())
        all.push_back(name);
    std::set<std::string> keys;
    for (const auto& [key, text] : all) {
        // A field holds its closing zero too, hence the >=. The longest level key,
        // "name_stage_5_10_5", has 17 of the 20 characters allowed. The limits in the messages are
        // written out and have to follow the fields by hand.
        if (key.empty() || key.size() >= sizeof(TextEntry::mKey))
            error = "text key \"" + key + "\" is empty or longer than 20 characters";
        else if (text.size() >= sizeof(TextEntry::mText))
            error = "the text of \"" + key + "\" is longer than 128 bytes";
        else if (!keys.insert(key).second)
            error = "text key \"" + key + "\" is given twice";
        // The result rests on error, which has to be empty on entry; a message left from before
        // would fail the first key.
        if (!error.empty())
            return false;
    }
    return true;
}

bool WriteTextTable(OutputTree& out)
{
    std::string bytes, error;
    // The order matters: the table is built and encoded only once the check has passed, so a cut
    // string never reaches the encoder.
    if (!CheckTextSizes(error) || !EncodeTextTable(TextTable(), bytes, &error))
        return out.Fail("the text table: " + error);
    return out.WriteBytes(TextTablePath(), bytes);
}

} // namespace Kolvi::Datagen
