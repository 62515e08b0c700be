/*
 * Checks the header and the texts of the game's data file. The window size, product name and
 * settings key come first, then the stored texts are searched for repeated keys and overlong
 * entries, and finally the keys of the fixed texts, tips and level names are looked up.
 */
#include "tools/datagen/Check.h"

#include "game/foundation/EngineResource.h"
#include "platform/posix/SettingsFile.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Texts.h"

#include <cstring>
#include <set>

namespace Kolvi::Datagen {

void CheckTexts(CheckReport& report)
{
    CEngineResource resource(kDataFile);
    const DataFileHeader& header = resource.mHeader;
    if (!resource.HasHeader()) {
        report.Problem(std::string(kDataFile) + ": the header cannot be read");
        // Without a header the remaining checks have nothing to rest on.
        return;
    }
    if (header.mWidth != kScreenWidth || header.mHeight != kScreenHeight)
        report.Problem(std::string(kDataFile) + ": the window is not 800 x 600");
    if (std::strcmp(header.mProductName, kProductName) != 0 || std::strcmp(header.mSubtitle, kSubtitle) != 0)
        report.Problem(std::string(kDataFile) + ": the product name or subtitle differs");
    const std::string key = std::string(header.mKeyPrefix) + header.mProductName;
    // The prefix is tested by itself because the product name alone would still leave a key that
    // is not empty.
    if (header.mKeyPrefix[0] == 0 || SettingsFolderName(key).empty())
        report.Problem(std::string(kDataFile) + ": the settings key gives no folder");

    std::set<std::string> keys;
    // insert reports false for a key already in the set, which reveals the second use.
    for (const TextEntry& entry : resource.mTexts) {
        if (!keys.insert(entry.mKey).second)
            report.Problem(std::string("text key ") + entry.mKey + ": given twice");
        // Counts bytes, not letters: 128 pass, 129 do not.
        if (std::strlen(entry.mText) > 128)
            report.Problem(std::string("text ") + entry.mKey + ": longer than 128 bytes");
    }
    auto need = [&](const std::string& textKey) {
        if (resource.GetText(textKey.c_str()) == nullptr)
            report.Problem("text key " + textKey + ": missing");
    };
    for (const TextItem& item : FixedTexts())
        need(item.mKey);
    for (const TipItem& tip : Tips())
        need(tip.mKey);
    int names = 0;
    for (int stage = 1; stage <= kStageCount; ++stage)
        for (int level = 1; level <= kLevelCount; ++level)
            for (int pass = 0; pass < kPassCount; ++pass, ++names)
                need(LevelNameKey(stage, level, pass));
    const char* separator = resource.GetText("razdel");
    // strlen counts bytes here too, so a character stored in several bytes is refused.
    if (separator == nullptr || std::strlen(separator) != 1)
        report.Problem("text razdel: not one character");
    // names grows once for each stage, level and pass, so this guards the product of the three
    // constants rather than the file's content.
    if (names != 250)
        report.Problem("not 250 level names");
    report.Checked("texts", static_cast<int>(resource.mTexts.size()));
}

} // namespace Kolvi::Datagen
