/*
 * Checks the layout catalogue and writes each of its tables as a .ddi file under data.
 * WriteLayoutTables runs the check over the whole catalogue before the first write, so a broken
 * rule stops the run with no table written; the conversion to records and the encoding then go
 * table by table. WriteLayoutTable does not run that check itself, so a direct call skips it. The
 * checks stop at the first problem and leave its message in error.
 */
#include "tools/datagen/Tables.h"

#include "game/foundation/DataWriters.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Output.h"

#include <cstring>
#include <map>
#include <set>

namespace Kolvi::Datagen {

namespace {

// The result is read from error, so error must be empty on entry. The tests form one chain: only
// the first broken rule is reported, and the test for fewer than one column stands before the
// remainder by that number.
bool CheckEntry(const LayoutTable& table, const CatalogueEntry& entry, std::string& error)
{
    const std::string where = std::string(table.mName) + "/" + entry.mKey + ": ";
    if (std::strlen(entry.mKey) == 0 || std::strlen(entry.mKey) >= sizeof(LayoutEntry::mKey))
        error = where + "the key is empty or longer than 23 characters";
    else if (std::strlen(entry.mPath) >= sizeof(LayoutEntry::mImagePath))
        error = where + "the path is longer than 67 characters";
    else if (entry.mMode != LAYOUT_ANIM_STILL && (entry.mFrames < 1 || entry.mPeriod < 1))
        error = where + "an animated entry needs frames and a period of 1 or more";
    else if (entry.HasImage() && (entry.mImageWidth <= 0 || entry.mImageHeight <= 0))
        error = where + "the image has no size";
    else if (entry.HasImage() && entry.mImageHeight % entry.CelRows() != 0)
        error = where + "the frames do not divide the image's height";
    else if (entry.HasImage() && (entry.mCelColumns < 1 || entry.mImageWidth % entry.mCelColumns != 0))
        error = where + "the cels do not divide the image's width";
    else if (entry.mMode != LAYOUT_ANIM_STILL && entry.mCelColumns != 1)
        error = where + "an animated strip has one column";
    return error.empty();
}

// mPeriod is left out, so entries may play one strip at different speeds while sharing the image.
bool SameImage(const CatalogueEntry& a, const CatalogueEntry& b)
{
    return a.mMode == b.mMode && a.mFrames == b.mFrames && a.mImageWidth == b.mImageWidth
        && a.mImageHeight == b.mImageHeight && a.mCelColumns == b.mCelColumns && a.mArt == b.mArt
        && a.mParam == b.mParam;
}

} // namespace

bool CheckCatalogue(const std::vector<LayoutTable>& tables, std::string& error)
{
    auto find = [&tables](const char* name) -> const LayoutTable* {
        for (const LayoutTable& table : tables)
            if (std::strcmp(table.mName, name) == 0)
                return &table;
        return nullptr;
    };
    std::map<std::string, const CatalogueEntry*> byPath;
    for (const LayoutTable& table : tables) {
        if (table.mEntries.size() > static_cast<size_t>(kMaxLayoutEntries)) {
            error = std::string(table.mName) + ": more than 401 entries";
            return false;
        }
        for (const CatalogueEntry& entry : table.mEntries) {
            if (!CheckEntry(table, entry, error))
                return false;
            if (!entry.HasImage())
                continue;
            // The first entry of a path stays in the map and every later one is compared with it,
            // so all that share a path agree with each other.
            auto [it, fresh] = byPath.emplace(entry.mPath, &entry);
            if (!fresh && !SameImage(*it->second, entry)) {
                error = std::string(entry.mPath) + ": entries sharing the image disagree on its layout";
                return false;
            }
        }
    }
    const LayoutTable* shared = find("game");
    for (const std::string& key : GameImageKeys())
        if (shared == nullptr || FindEntry(*shared, key) == nullptr || !FindEntry(*shared, key)->HasImage()) {
            // A missing table, a missing key and a key without an image all give this message.
            error = "game/" + key + ": a key of the game's images is missing";
            return false;
        }
    for (const char* name : { "options", "gmenu" }) {
        const LayoutTable* table = find(name);
        const CatalogueEntry* box = table != nullptr ? FindEntry(*table, "check_box") : nullptr;
        if (box == nullptr || !box->HasImage()) {
            error = std::string(name) + "/check_box: missing (the screen would make no controls)";
            return false;
        }
    }
    return true;
}

bool CheckCatalogue(std::string& error)
{
    return CheckCatalogue(Catalogue(), error);
}

std::string TablePath(const LayoutTable& table)
{
    return std::string("data/") + table.mName + ".ddi";
}

bool WriteLayoutTable(OutputTree& out, const LayoutTable& table)
{
    std::vector<LayoutEntry> records;
    for (const CatalogueEntry& entry : table.mEntries)
        records.push_back(entry.Record());
    std::string bytes, error;
    // Encoding finishes before anything is handed to out, so a refused table leaves no part
    // written.
    if (!EncodeLayoutTable(records, bytes, &error))
        return out.Fail(std::string("the layout table ") + table.mName + ": " + error);
    return out.WriteBytes(TablePath(table), bytes);
}

bool WriteLayoutTables(OutputTree& out)
{
    std::string error;
    if (!CheckCatalogue(error))
        return out.Fail("the layout catalogue: " + error);
    // Stops at the first failure; the tables before it have already been handed to out.
    for (const LayoutTable& table : Catalogue())
        if (!WriteLayoutTable(out, table))
            return false;
    return true;
}

} // namespace Kolvi::Datagen
