/*
 * Tests the catalogue of layout tables: first that the real one passes its own check and holds the
 * tables, images and cel counts listed here, then that the check refuses damaged copies. Entries
 * are looked up by table and key, and the real catalogue is only read. The rows and columns
 * expected here are what the drawing code indexes by, so a change to a strip has to keep to them.
 */
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Tables.h"

#include <gtest/gtest.h>

#include <set>

using namespace Kolvi;
using namespace Kolvi::Datagen;

TEST(Catalogue, KeepsEveryRuleOfTheLayoutTables)
{
    std::string error;
    EXPECT_TRUE(CheckCatalogue(error)) << error;
    // Together with the set below this rules out repeated names: 16 tables sharing a name would
    // give fewer than 16 distinct ones.
    ASSERT_EQ(Catalogue().size(), 16u);
    std::set<std::string> names;
    for (const LayoutTable& table : Catalogue())
        names.insert(table.mName);
    EXPECT_EQ(names, (std::set<std::string> { "game", "comp_l", "game_l", "main", "options", "gmenu", "map", "skill",
                         "contin", "help", "credits", "player", "nextlev", "score", "stage", "game_st" }));
}

TEST(Catalogue, TheSharedTableHoldsThe227ImagesTheGameTakes)
{
    const std::vector<std::string> keys = GameImageKeys();
    EXPECT_EQ(keys.size(), 227u);
    // The set drops repeats, so an equal count shows that no key is listed twice.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 227u);
    const LayoutTable& shared = *FindTable("game");
    for (const std::string& key : keys) {
        const CatalogueEntry* entry = FindEntry(shared, key);
        // Ends the test on a missing entry, because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_TRUE(entry->HasImage()) << key;
    }
}

// The strips the game indexes by cel row are animated entries whose frame
// count is their row count.
TEST(Catalogue, IndexedStripsHaveTheRowsTheGameUses)
{
    const LayoutTable& shared = *FindTable("game");
    // Gives the number of rows that can be indexed, checking on the way that the record agrees: a
    // still entry has frame count 0 and one row, an animated one has its rows as frame count and a
    // period of at least 1. A missing key is reported and gives 0. EXPECT is used since ASSERT
    // cannot return from a function with a result.
    auto rows = [&shared](const std::string& key) {
        const CatalogueEntry* entry = FindEntry(shared, key);
        EXPECT_NE(entry, nullptr) << key;
        if (entry == nullptr)
            return 0;
        EXPECT_EQ(entry->Record().mFrameCount, entry->mMode == LAYOUT_ANIM_STILL ? 0 : entry->CelRows()) << key;
        EXPECT_GE(entry->Record().mFramePeriod, entry->mMode == LAYOUT_ANIM_STILL ? 0 : 1) << key;
        return entry->mMode == LAYOUT_ANIM_STILL ? 1 : entry->CelRows();
    };
    for (int c = 0; c <= 8; ++c) {
        const std::string vorn = "vorn" + std::to_string(c);
        EXPECT_EQ(rows(vorn + "_a"), 40) << c;
        EXPECT_EQ(rows(vorn + "_v"), 40) << c;
        EXPECT_GE(rows(vorn + "_in_s"), 5) << c;
        EXPECT_LE(rows("gun" + std::to_string(c)), 13) << c;
        // Number 8 is left out of these three strips; its own one is checked after the loop.
        if (c < 8) {
            EXPECT_GE(rows(vorn + "_g"), 3) << c;
            EXPECT_GE(rows(vorn + "_happ_r"), 19) << c;
            EXPECT_GE(rows(vorn + "_sade_r"), 18) << c;
        }
    }
    EXPECT_EQ(rows("vorn_8_crazy"), 20);
    EXPECT_GE(rows("spark_sleif"), 6);
    // The bonus ring is drawn at the cel row of the bonus's own picture; the
    // help screen draws the bomb and rocket badges at the rainbow's row.
    for (const char* kind : { "vorn_pause_tr", "vorn_slow_tr", "vorn_back_tr", "vorn_help_tr", "vorn_up_tr",
             "vorn_cbomb_tr" })
        EXPECT_GE(rows("main_bonus"), rows(kind)) << kind;
    // At least as many rows as the rainbow means that any row valid there is valid here too.
    EXPECT_GE(rows("vorn_bomb_tr"), rows("rainbow_tr"));
    EXPECT_GE(rows("rock_tr"), rows("rainbow_tr"));
}

// Buttons are three cels side by side, the check box two, map markers four.
TEST(Catalogue, SideBySideCelsDivideTheWidth)
{
    struct Cels {
        const char* mTable;
        const char* mKey;
        int mColumns;
    };
    for (const Cels& c : { Cels { "game", "btn_small", 3 }, Cels { "game", "btn_menu", 3 }, Cels { "game", "map_sm", 4 },
             Cels { "game", "map_big", 4 }, Cels { "options", "check_box", 2 }, Cels { "gmenu", "check_box", 2 },
             Cels { "main", "start_adv", 3 } }) {
        const CatalogueEntry* entry = FindEntry(*FindTable(c.mTable), c.mKey);
        ASSERT_NE(entry, nullptr) << c.mKey;
        EXPECT_EQ(entry->mMode, LAYOUT_ANIM_STILL) << c.mKey;
        EXPECT_EQ(entry->mCelColumns, c.mColumns) << c.mKey;
        // A remainder would leave cels of unequal width: 100 pixels in 3 columns, for one, leaves
        // 1 over.
        EXPECT_EQ(entry->mImageWidth % c.mColumns, 0) << c.mKey;
    }
}

namespace {

// Returns a copy, so that a case can damage its tables without touching the catalogue or the next
// case.
std::vector<LayoutTable> Valid()
{
    return Catalogue();
}

} // namespace

// Each rule, broken once, is refused with a message that names the entry.
TEST(Catalogue, TheCheckRefusesEachBrokenRule)
{
    struct Case {
        const char* mName;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        void (*mBreak)(std::vector<LayoutTable>&);
        const char* mMessage;
    };
    const Case cases[] = {
        { "period 0", [](auto& t) { t[0].mEntries.push_back(Strip("bad", 0, 0, 8, 8, "data/x", 2, 0, Art::DUST)); },
            "period" },
        { "402 entries",
            [](auto& t) {
                // Fills up to 402 entries however many the table has already, one more than the
                // 401 allowed.
                while (t[0].mEntries.size() < 402)
                    t[0].mEntries.push_back(Place("more", 0, 1, 0, 1));
            },
            "more than 401" },
        { "long key", [](auto& t) { t[1].mEntries.push_back(Place("a_key_of_24_characters__", 0, 1, 0, 1)); },
            "key" },
        { "cels",
            [](auto& t) { t[1].mEntries.push_back(Sheet("odd", 0, 10, 0, 4, "data/odd", 3, Art::BUTTON)); },
            "cels do not divide" },
        { "shared path",
            [](auto& t) {
                t[1].mEntries.push_back(Strip("other", 0, 0, 36, 36, "data/images/vorns/vorn0_a", 20, 1, Art::VORN_ROLL));
            },
            "disagree" },
        { "no check box",
            [](auto& t) {
                // The table is found by name, so this case does not depend on the order of the
                // catalogue.
                for (LayoutTable& table : t)
                    if (std::string(table.mName) == "gmenu")
                        table.mEntries.erase(std::remove_if(table.mEntries.begin(), table.mEntries.end(),
                                                 [](const CatalogueEntry& e) { return std::string(e.mKey) == "check_box"; }),
                            table.mEntries.end());
            },
            "gmenu/check_box" },
    };
    for (const Case& c : cases) {
        std::vector<LayoutTable> tables = Valid();
        c.mBreak(tables);
        std::string error;
        EXPECT_FALSE(CheckCatalogue(tables, error)) << c.mName;
        // The refusal alone is not enough: the message must hold the expected words, or the check
        // may have stopped at some other rule.
        EXPECT_NE(error.find(c.mMessage), std::string::npos) << c.mName << ": " << error;
    }
}
