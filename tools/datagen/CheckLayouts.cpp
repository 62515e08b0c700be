/*
 * Compares the layout tables in the game's data file with the catalogue and hands each difference
 * to the report. CheckLayouts goes through the catalogue table by table, loads each one with the
 * engine's own layout class, matches the records by index and then looks at the loaded pictures:
 * their size, cel rows and columns. A few tables get extra rules, such as the menu button's
 * resting places. While it runs, the platform's message boxes are answered by a lambda that writes
 * to a local list, so the answerer has to be reset at the end.
 */
#include "tools/datagen/Check.h"

#include "framework/graphics/MemoryImage.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/LoaderContext.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace Kolvi::Datagen {

namespace {

// Strings are compared up to their terminator, so leftover bytes behind a key or path in the
// record do not count as a difference.
bool SameRecord(const LayoutEntry& a, const LayoutEntry& b)
{
    return std::strcmp(a.mKey, b.mKey) == 0 && a.mAnimMode == b.mAnimMode && a.mRect.mX == b.mRect.mX
        && a.mRect.mWidth == b.mRect.mWidth && a.mRect.mY == b.mRect.mY && a.mRect.mHeight == b.mRect.mHeight
        && std::strcmp(a.mImagePath, b.mImagePath) == 0 && a.mFrameCount == b.mFrameCount
        && a.mFramePeriod == b.mFramePeriod;
}

// The cel rows the game's indexing needs of a strip, by key: from, to.
std::map<std::string, std::pair<int, int>> RowRules()
{
    // Both ends of a range are allowed: { 20, 20 } asks for exactly 20 rows, and 999 serves as no
    // practical upper limit.
    std::map<std::string, std::pair<int, int>> rules = { { "vorn_8_crazy", { 20, 20 } }, { "spark_sleif", { 6, 999 } } };
    // Number 8 gets the _a, _v, _in_s and gun rules but none of the three below the test, which
    // cover 0 to 7 only. With the two fixed rules this makes 2 + 9 * 4 + 8 * 3 = 62 rules.
    for (int c = 0; c <= 8; ++c) {
        const std::string vorn = "vorn" + std::to_string(c);
        rules[vorn + "_a"] = { 40, 40 }; // rolling
        rules[vorn + "_v"] = { 40, 40 }; // turned
        rules[vorn + "_in_s"] = { 5, 999 }; // waking starts on row 4
        rules["gun" + std::to_string(c)] = { 1, 13 };
        if (c < 8) {
            rules[vorn + "_g"] = { 3, 999 };
            rules[vorn + "_happ_r"] = { 19, 999 };
            rules[vorn + "_sade_r"] = { 18, 999 };
        }
    }
    return rules;
}

// The game screen's menu button is one third of its rectangle wide and
// follows the screen's slide until the step that ends it, so it rests one
// step (20 pixels) right of its place after sliding in from the right (a
// level starting) and one step left of it after sliding in from the left
// (back from the in-game menu): both must lie in the window.
void CheckGameMenuButton(const std::vector<LayoutEntry>& entries, CheckReport& report)
{
    constexpr int kSlideStep = 20;
    for (const LayoutEntry& entry : entries) {
        if (std::strcmp(entry.mKey, "menu") != 0)
            continue;
        // In an 800 pixel window, a rectangle at x 700 that is 240 wide gives a button of 80. It
        // is tried at 680 and at 720, and 720 + 80 = 800 still fits; one pixel further right would
        // be reported.
        const int width = entry.mRect.mWidth / 3;
        for (const int x : { entry.mRect.mX - kSlideStep, entry.mRect.mX + kSlideStep })
            if (x < 0 || x + width > kScreenWidth || entry.mRect.mY < 0
                || entry.mRect.mY + entry.mRect.mHeight > kScreenHeight)
                report.Problem("layout game_st/menu: the button resting at (" + std::to_string(x) + ", "
                    + std::to_string(entry.mRect.mY) + ", " + std::to_string(width) + ", "
                    + std::to_string(entry.mRect.mHeight) + ") leaves the window");
        // The first "menu" entry decides, so the report below is reached only when the table has
        // none.
        return;
    }
    report.Problem("layout game_st/menu: missing");
}

} // namespace

// Problems within one table do not stop the run: a table that cannot be read is skipped, and the
// others are still checked.
void CheckLayouts(CheckReport& report)
{
    // The resource and the context are handed by pointer to each layout made in the loop, so they
    // are declared first and outlive them all.
    CEngineResource resource(kDataFile);
    LoaderContext context;
    // A missing image raises the layout's error box: keep its text instead.
    std::vector<std::string> boxes;
    MessageBoxes& messageBoxes = GetPlatform().GetMessageBoxes();
    // The lambda keeps a reference to boxes, which is why no path may leave this function before
    // the answerer is taken off again. IDOK stands in for the user's click.
    messageBoxes.SetAnswerer([&boxes](const std::string& text, const std::string& caption, uint32_t) {
        boxes.push_back(caption + " box: " + text);
        return IDOK;
    });
    const std::map<std::string, std::pair<int, int>> rowRules = RowRules();
    std::set<std::string> images;
    int checked = 0;
    for (const LayoutTable& table : Catalogue()) {
        const std::string name = table.mName;
        // Loaded as a screen loads it: images shared by path, cel rows set
        // for animated entries, every image palettized.
        auto layout = std::make_unique<CEngineImageBase>(&resource, &context);
        // Emptied for each table, so that a box text is reported under the layout that raised it.
        boxes.clear();
        // Two results are told apart here. Without a table there is nothing to compare and the
        // layout is skipped; with a table but a failed load, the failure is reported and the
        // records are still compared one by one.
        const bool loaded = layout->LoadLayout(name.c_str());
        if (!layout->TableLoaded()) {
            report.Problem("layout " + name + ": cannot be read");
            continue;
        }
        if (!loaded)
            report.Problem("layout " + name + ": does not load");
        for (const std::string& box : boxes) {
            std::string line = box;
            // Box texts may span several lines; joined with spaces, each stays one line of the
            // report.
            std::replace(line.begin(), line.end(), '\n', ' ');
            report.Problem("layout " + name + ": " + line);
        }
        const size_t count = static_cast<size_t>(layout->mCount);
        if (count != table.mEntries.size())
            report.Problem("layout " + name + ": " + std::to_string(count) + " entries, the catalogue has "
                + std::to_string(table.mEntries.size()));
        // A copy of the first mCount records, which the checks after ReleaseImages still read.
        std::vector<LayoutEntry> entries(layout->mEntries.begin(), layout->mEntries.begin() + count);
        // Records are matched by position, not by key, so the order in the file matters: one entry
        // added at the front makes those after it differ too. When the counts differ, only the
        // shared length is compared.
        for (size_t i = 0; i < entries.size() && i < table.mEntries.size(); ++i) {
            const LayoutEntry& entry = entries[i];
            const CatalogueEntry& wanted = table.mEntries[i];
            const std::string where = "layout " + name + "/" + entry.mKey + ": ";
            ++checked;
            if (!SameRecord(entry, wanted.Record()))
                report.Problem(where + "differs from the catalogue");
            // An entry without a path has no picture. Its record has been compared by now, and the
            // picture checks do not apply.
            if (entry.mImagePath[0] == 0)
                continue;
            if (entry.mAnimMode != LAYOUT_ANIM_STILL && (entry.mFrameCount < 1 || entry.mFramePeriod < 1))
                report.Problem(where + "animated without frames or with period 0");
            const MemoryImage* image = layout->mImages[i];
            if (image == nullptr) {
                report.Problem(where + "the image " + entry.mImagePath + " cannot be loaded");
                continue;
            }
            // A set, so a picture used by several entries counts once in the "layout images"
            // figure, while checked counts entries.
            images.insert(entry.mImagePath);
            // A still picture counts as a single row; an animated one needs one row for each
            // frame.
            const int rows = entry.mAnimMode == LAYOUT_ANIM_STILL ? 1 : entry.mFrameCount;
            if (image->GetCelRows() != rows)
                report.Problem(where + "the image has " + std::to_string(image->GetCelRows()) + " cel rows, not "
                    + std::to_string(rows));
            if (image->mWidth != wanted.mImageWidth || image->mHeight != wanted.mImageHeight
                || image->mHeight % rows != 0 || image->mWidth % wanted.mCelColumns != 0)
                report.Problem(where + "the image's size does not fit its cels");
            // Keys without a rule pass. A still entry under a rule is refused on its mode, because
            // its row count of 1 would otherwise satisfy the gun rule of 1 to 13.
            const auto rule = rowRules.find(entry.mKey);
            if (rule != rowRules.end()
                && (entry.mAnimMode == LAYOUT_ANIM_STILL || rows < rule->second.first || rows > rule->second.second))
                report.Problem(where + std::to_string(rows) + " cel rows break the game's indexing");
        }
        layout->ReleaseImages();
        if (name == "game_st")
            CheckGameMenuButton(entries, report);
        if (name == "options" || name == "gmenu") {
            // One check_box entry with a picture path is enough, wherever it stands in the table.
            bool box = false;
            for (const LayoutEntry& entry : entries)
                box = box || (std::strcmp(entry.mKey, "check_box") == 0 && entry.mImagePath[0] != 0);
            if (!box)
                report.Problem("layout " + name + ": no check_box image (the screen would make no controls)");
        }
    }
    // Every image the loading thread takes from the shared table.
    if (const LayoutTable* shared = FindTable("game"))
        for (const std::string& key : GameImageKeys())
            if (FindEntry(*shared, key) == nullptr)
                report.Problem("layout game/" + key + ": missing");
    // boxes dies with this function, so the answerer that refers to it must go first.
    messageBoxes.SetAnswerer(nullptr);
    report.Checked("layout entries", checked);
    report.Checked("layout images", static_cast<int>(images.size()));
}

} // namespace Kolvi::Datagen
