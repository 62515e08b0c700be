/*
 * Checks the generator's texts, level names, main header, shortcut files and manifest against
 * fixed expectations. Each test calls the generating functions directly and compares what they
 * return, and the tests share no state. Where a later check would be meaningless or undefined
 * after a failed one, an ASSERT ends the test early.
 */
#include "support/TempDir.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/MainFiles.h"
#include "tools/datagen/Manifest.h"
#include "tools/datagen/ResourceIds.h"
#include "tools/datagen/Texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

using namespace Kolvi;
using namespace Kolvi::Datagen;

TEST(Texts, FitTheirFieldsWithNoKeyTwice)
{
    std::string error;
    EXPECT_TRUE(CheckTextSizes(error)) << error;
    std::set<std::string> keys;
    // insert() reports false in second when the key is already in the set, so a repeated key fails
    // here and is printed.
    for (const TextEntry& entry : TextTable())
        EXPECT_TRUE(keys.insert(entry.mKey).second) << entry.mKey;
}

TEST(Texts, EveryLevelVariantHasANameFromItsStagesWords)
{
    const auto names = LevelNames();
    // An assertion, because front() and back() below are undefined on an empty list. The count
    // fits the first and last names: 5 x 10 x 5 = 250.
    ASSERT_EQ(names.size(), 250u);
    EXPECT_EQ(names.front().first, "name_stage_1_1_1");
    EXPECT_EQ(names.back().first, "name_stage_5_10_5");
    for (const auto& [key, name] : names) {
        EXPECT_LE(name.size(), 22u) << key;
        EXPECT_NE(name.find(' '), std::string::npos) << key;
    }
    // Made again, the names are the same.
    EXPECT_EQ(LevelNames(), names);
}

TEST(Texts, TheSeparatorIsOneCharacterAndTheCreditsNameOnlyThisProjectAndTheFonts)
{
    std::map<std::string, std::string> texts;
    for (const TextItem& item : FixedTexts())
        texts[item.mKey] = item.mText;
    // operator[] yields an empty string for a key that was not made, so a lost text fails its
    // check instead of crashing.
    EXPECT_EQ(texts["razdel"], ",");
    EXPECT_NE(texts["devel_by"].find("Vorns"), std::string::npos);
    EXPECT_NE(texts["sound_by"].find("DejaVu"), std::string::npos);
    EXPECT_EQ(texts["copyright"], "\xA9 The Vorns project");
}

TEST(MainFiles, TheHeaderNamesTheGameAndItsTextTable)
{
    const DataFileHeader header = MainHeader();
    EXPECT_EQ(header.mWidth, 800);
    EXPECT_EQ(header.mHeight, 600);
    EXPECT_STREQ(header.mProductName, "Vorns");
    EXPECT_STREQ(header.mSubtitle, kSubtitle);
    EXPECT_STREQ(header.mTextTableName, "vorns");
    EXPECT_EQ(TextTablePath(), "data/vorns.ddt");
}

TEST(MainFiles, TheShortcutsPointAtExampleOrgAndThereIsNoPlayShortcut)
{
    // Comparing whole vectors fixes the order as well as the names.
    EXPECT_EQ(UrlFileNames(),
        (std::vector<std::string> { "website.url", "tellafriend.url", "subscribe.url", "moregames.url" }));
    EXPECT_EQ(UrlFileText("website.url"), "[InternetShortcut]\r\nURL=https://example.org/vorns/website\r\n");
}

TEST(Manifest, DeclaresTheStartSoundForLoadingAndFontsAndSoundsForTheGame)
{
    const std::string xml = ManifestText();
    EXPECT_EQ(xml.find("<Image"), std::string::npos);
    // A flag straight before "/>" would be read with the slash.
    for (size_t at = xml.find("/>"); at != std::string::npos; at = xml.find("/>", at + 1))
        EXPECT_EQ(xml[at - 1], ' ') << xml.substr(at > 30 ? at - 30 : 0, 32);
    const size_t loading = xml.find("<Resources id=\"Loading\">");
    const size_t game = xml.find("<Resources id=\"Game\">");
    ASSERT_LT(loading, game);
    EXPECT_NE(xml.find("<Sound id=\"START_GAME\" path=\"start_game\" />"), std::string::npos);
    // Standing before the Game group's opening tag puts the first mention of the start sound in
    // the Loading group.
    EXPECT_LT(xml.find("START_GAME"), game);
    EXPECT_EQ(GameSoundIds().size(), 51u);
    // The path is the id without SOUND_, in lower case.
    EXPECT_EQ(SoundPath("SOUND_RECOLOR_FENIX_TR"), "data/sound/recolor_fenix_tr");
    EXPECT_NE(xml.find("<Font id=\"NUMBER_SMALL\" path=\"number_small\" image=\"data/fonts/number_small_glyphs\" />"),
        std::string::npos);
}
