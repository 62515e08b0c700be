/*
 * Builds layout entries and joins the tables made from them into one list that is created on first
 * use and then stays unchanged. Place sets key and rectangle, Sized adds the image, and Picture,
 * Sheet and Strip build on that. Entries keep bare character pointers, so texts put together at
 * run time go through Intern first. Lookups return pointers into the list, which stay valid
 * because it is not altered afterwards.
 */
#include "tools/datagen/Catalogue.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace Kolvi::Datagen {

LayoutEntry CatalogueEntry::Record() const
{
    LayoutEntry entry;
    // Copying one byte less than the array holds cuts a longer key; strncpy fills the rest of that
    // span with zeros and leaves the final byte as the record began.
    std::strncpy(entry.mKey, mKey, sizeof(entry.mKey) - 1);
    entry.mAnimMode = mMode;
    entry.mRect = mRect;
    std::strncpy(entry.mImagePath, mPath, sizeof(entry.mImagePath) - 1);
    entry.mFrameCount = mMode == LAYOUT_ANIM_STILL ? 0 : mFrames;
    entry.mFramePeriod = mPeriod;
    return entry;
}

CatalogueEntry Place(const char* key, int x, int width, int y, int height)
{
    CatalogueEntry entry;
    entry.mKey = key;
    entry.mRect = { x, width, y, height };
    return entry;
}

CatalogueEntry Sized(const char* key, int x, int width, int y, int height, const char* path, int imageWidth,
    int imageHeight, Art art, int param, const char* text)
{
    CatalogueEntry entry = Place(key, x, width, y, height);
    entry.mPath = path;
    entry.mImageWidth = imageWidth;
    entry.mImageHeight = imageHeight;
    entry.mArt = art;
    entry.mParam = param;
    entry.mText = text;
    return entry;
}

CatalogueEntry Picture(const char* key, int x, int width, int y, int height, const char* path, Art art, int param,
    const char* text)
{
    return Sized(key, x, width, y, height, path, width, height, art, param, text);
}

CatalogueEntry Sheet(const char* key, int x, int width, int y, int height, const char* path, int columns, Art art,
    int param, const char* text)
{
    // The width is that of the whole sheet, not of one cel: 540 with 3 columns gives CelWidth()
    // 180.
    CatalogueEntry entry = Picture(key, x, width, y, height, path, art, param, text);
    entry.mCelColumns = columns;
    return entry;
}

CatalogueEntry Strip(const char* key, int x, int y, int celWidth, int celHeight, const char* path, int frames,
    int period, Art art, int param)
{
    // Frames are stacked downwards, so 40 frames of 36 x 36 need an image 36 wide and 1440 high.
    // There must be at least one frame, since CelHeight() divides by the count.
    CatalogueEntry entry = Sized(key, x, celWidth, y, celHeight, path, celWidth, celHeight * frames, art, param);
    entry.mMode = LAYOUT_ANIM_LOOP;
    entry.mFrames = frames;
    entry.mPeriod = period;
    return entry;
}

const char* Intern(const std::string& text)
{
    static std::mutex lock;
    static std::deque<std::string> pool; // elements never move
    std::lock_guard<std::mutex> guard(lock);
    // Equal texts get separate copies, so results must be compared by content and not by address.
    return pool.emplace_back(text).c_str();
}

const std::vector<LayoutTable>& Catalogue()
{
    // Initialised once even when several threads call; SharedTable and ScreenTables must not call
    // Catalogue() themselves, as that would re-enter the unfinished initialisation.
    static const std::vector<LayoutTable> tables = [] {
        std::vector<LayoutTable> all = { SharedTable() };
        for (LayoutTable& table : ScreenTables())
            all.push_back(std::move(table));
        return all;
    }();
    return tables;
}

const LayoutTable* FindTable(const std::string& name)
{
    for (const LayoutTable& table : Catalogue())
        if (name == table.mName)
            return &table;
    return nullptr;
}

const CatalogueEntry* FindEntry(const LayoutTable& table, const std::string& key)
{
    // The same key can stand in several tables, as "help" does in main and gmenu, so the caller
    // picks the table; within it the first match wins.
    for (const CatalogueEntry& entry : table.mEntries)
        if (key == entry.mKey)
            return &entry;
    return nullptr;
}

std::vector<std::string> GameImageKeys()
{
    // Same keys in the same order as the first 227 entries of SharedTable, written out a second
    // time, so a change there needs one here. The sum is 8 + 96 + 54 + 14 + 17 + 34 + 4.
    std::vector<std::string> keys = { "water0", "water1", "water_alph", "water2", "water3", "water_alph2",
        "island_l", "island_r" };
    static const char* const colourSuffixes[] = { "", "_g", "_hit", "_f_sm", "_f", "_in_f", "_yawn", "_happ_e",
        "_happ_m", "_happ_r", "_move", "_sade_r" };
    static const char* const indexSuffixes[] = { "_a", "_v", "_in_a", "_s", "_in_s" };
    for (int c = 0; c <= 8; ++c) {
        const std::string vorn = "vorn" + std::to_string(c);
        if (c < 8)
            for (const char* suffix : colourSuffixes)
                keys.push_back(vorn + suffix);
        keys.push_back("gun" + std::to_string(c));
        for (const char* suffix : indexSuffixes)
            keys.push_back(vorn + suffix);
    }
    for (int kind = 0; kind < 14; ++kind)
        keys.push_back("cursor" + std::to_string(kind));
    for (const char* key : { "vorn_8_crazy", "final_vorn", "main_gun", "tile_gun", "connector", "blick",
             "gold_dust", "dempher", "dempher_arr", "spark_sleif", "glow", "splash_small", "splash_big",
             "patel_sm", "patel_bg", "main_bonus", "clouds" })
        keys.push_back(key);
    for (const char* key : { "vorn_pause_tr", "vorn_slow_tr", "vorn_back_tr", "vorn_help_tr", "vorn_up_tr",
             "rainbow_tr", "vorn_bomb_tr", "rock_tr", "vorn_fenix_tr", "vorn_cbomb_tr", "vorn_rockb_tr",
             "vorn_ninja_tr", "vorn_tr_rock_tr", "vorn_cfenix_tr", "monetka", "vorn_fenix", "vorn_cfenix",
             "vorn_help", "vorn_bomb", "vorn_rock", "vorn_rainbow", "vorn_tr_rock", "vorn_ninja", "vorn_alco",
             "vorn_rockb", "vorn_c_bomb", "vorn_bomb_g", "vorn_rocket_g", "vorn_rainbow_g", "vorn_tr_rocket_g",
             "vorn_ninja_g", "vorn_alko_g", "vorn_rbomb_g", "vorn_cbomb_g" })
        keys.push_back(key);
    for (int k = 1; k <= 4; ++k)
        keys.push_back("diamond" + std::to_string(k));
    return keys;
}

} // namespace Kolvi::Datagen
