#include "game/foundation/DataWriters.h"
#include "game/foundation/EngineResource.h"
#include "platform/fake/FakePlatform.h"
#include "TreeFiles.h"
#include "support/TempDir.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Check.h"
#include "tools/datagen/Cursors.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/Levels.h"
#include "tools/datagen/ManifestLoad.h"
#include "tools/datagen/Texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace Kolvi;
using namespace Kolvi::Datagen;
using KolviTest::ReadFileBytes;
using KolviTest::FilesIn;
using KolviTest::Joined;
using KolviTest::TempDir;

namespace {

// Runs one part of the check in a folder.
CheckReport CheckIn(const std::string& folder, void (*part)(CheckReport&))
{
    CheckReport report;
    EXPECT_TRUE(InFolder(folder, report, [&] { part(report); }));
    return report;
}

// The index of "center" in a table of the catalogue.
int CenterIndex(const std::string& table)
{
    const LayoutTable* layout = FindTable(table);
    for (size_t i = 0; layout != nullptr && i < layout->mEntries.size(); ++i)
        if (std::strcmp(layout->mEntries[i].mKey, "center") == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

#ifdef KOLVI_DATA_TREE_DIR

// The data set the build wrote beside the game program.
const std::string kTree = KOLVI_DATA_TREE_DIR;

namespace {

// The checks load through the game's loaders, which report through the
// platform: the tool installs the system's, these tests a fake one.
class FakePlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        mPlatform = std::make_unique<Kolvi::FakePlatform>();
        Kolvi::InstallPlatform(mPlatform.get());
    }
    void TearDown() override
    {
        Kolvi::InstallPlatform(nullptr);
        mPlatform.reset();
    }

private:
    std::unique_ptr<Kolvi::FakePlatform> mPlatform;
};

::testing::Environment* const gFakePlatformEnvironment
    = ::testing::AddGlobalTestEnvironment(new FakePlatformEnvironment);

// The families' files as the build wrote them, copied into folder: the same
// bytes Generate writes (BuiltDataSet.IsMadeAgainByteForByte holds them
// equal), without painting and encoding them again for every check.
bool CopyBuilt(const std::string& folder, unsigned families)
{
    namespace fs = std::filesystem;
    for (const std::string& file : ExpectedFiles(families)) {
        const fs::path to = fs::path(folder) / file;
        std::error_code error;
        fs::create_directories(to.parent_path(), error);
        if (!fs::copy_file(fs::path(kTree) / file, to, fs::copy_options::overwrite_existing, error))
            return false;
    }
    return true;
}

} // namespace

TEST(BuiltDataSet, HoldsEveryFileAndNoPlayShortcut)
{
    CheckReport report;
    CheckTree(kTree, report);
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
    // 16 tables, 150 levels and 5 maps, ddm, ddt, data.xml, 11 fonts with
    // their images, 5 stage folders of 61 images, 4 shortcuts, and the
    // images the tables name.
    const std::vector<std::string> files = ExpectedFiles(FAMILY_ALL & ~FAMILY_ART);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.ends_with(".ddi"); }), 16);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.ends_with(".lev"); }), 155);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("data/fonts/", 0) == 0; }), 22);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("data/images/layer/", 0) == 0; }), 305);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.ends_with(".url"); }), 4);
    EXPECT_FALSE(std::filesystem::exists(kTree + "/play.url"));
}

TEST(BuiltDataSet, TheDataFileAndTheTextsReadThroughTheGamesReader)
{
    const CheckReport report = CheckIn(kTree, CheckTexts);
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
}

TEST(BuiltDataSet, EveryLayoutTableLoadsWithItsImagesAndCelRows)
{
    const CheckReport report = CheckIn(kTree, CheckLayouts);
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
}

TEST(BuiltDataSet, EveryTextOnAPictureLiesWholeInItsBox)
{
    const CheckReport report = CheckIn(kTree, CheckPictureTexts);
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
    EXPECT_EQ(report.Summary(), std::vector<std::string>({ "texts on pictures: 12" }));
}

// The manifest's groups load as the game loads them, and every text has its
// glyphs and fits where the screens draw it in the fonts loaded.
TEST(BuiltDataSet, TheManifestLoadsAndEveryTextFitsItsPlace)
{
    CheckReport report;
    InFolder(kTree, report, [&report] {
        std::unique_ptr<ManifestLoad> load = CheckManifest(report);
        EXPECT_EQ(FontsOf(*load).size(), 11u);
        CheckFonts(FontsOf(*load), report);
    });
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
}

TEST(BuiltDataSet, LevelsKeepTheirRulesInEveryVariant)
{
    const CheckReport report = CheckIn(kTree, CheckLevels);
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
}

TEST(BuiltDataSet, MapMarkersLieInTheirStagesPlaces)
{
    const CheckReport report = CheckIn(kTree, CheckMaps);
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
}

TEST(BuiltDataSet, SoundsMusicAndCursorsReadAsTheGameReadsThem)
{
    CheckReport report;
    InFolder(kTree, report, [&report] {
        CheckSounds(report);
        CheckMusic(report);
        CheckCursors(report);
    });
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
}

TEST(BuiltDataSet, StageArtLoadsAndPalettizes)
{
    const CheckReport report = CheckIn(kTree, CheckStageArt);
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());
}

// Made again in another process, every file is the same byte for byte; a
// level's last four bytes (its record score) belong to the game.
TEST(BuiltDataSet, IsMadeAgainByteForByte)
{
    TempDir temp;
    std::string error;
    ASSERT_TRUE(Generate(temp.Path(), FAMILY_ALL, &error)) << error;
    const std::vector<std::string> files = FilesIn(temp.Path());
    EXPECT_EQ(files, ExpectedFiles(FAMILY_ALL));
    for (const std::string& file : files) {
        std::string made = ReadFileBytes(temp.File(file));
        std::string built = ReadFileBytes(kTree + "/" + file);
        if (file.ends_with(".lev") && made.size() == built.size() && made.size() >= 4) {
            made.resize(made.size() - 4);
            built.resize(built.size() - 4);
        }
        EXPECT_TRUE(made == built) << file;
    }
}

TEST(BuiltDataSet, TheProgramRefusesAFolderItCannotWrite)
{
    TempDir temp;
    const std::string blocked = temp.Write("blocked", "x");
    const std::string errors = temp.File("errors.txt");
    const int status = std::system((std::string(KOLVI_DATAGEN_PROGRAM) + " " + blocked + "/tree 2> " + errors).c_str());
    EXPECT_NE(status, 0);
    EXPECT_NE(ReadFileBytes(errors).find("vorns-datagen: cannot create the folder"), std::string::npos)
        << ReadFileBytes(errors);
}

#endif

TEST(PartialDataSet, OneTableAndItsImagesComeFromOneCall)
{
    TempDir temp;
    std::string error;
    ASSERT_TRUE(GenerateTable(temp.Path(), "options", &error)) << error;
    EXPECT_EQ(FilesIn(temp.Path()),
        (std::vector<std::string> { "data/images/interface/center.png", "data/images/interface/check_box.png",
            "data/images/interface/slider.png", "data/options.ddi" }));
    EXPECT_FALSE(GenerateTable(temp.Path(), "nothing", &error));
}

// The check finds faults: a missing image, a separator of two characters, a
// track that runs off its place.
TEST(CheckOfADataSet, ReportsAMissingImage)
{
    TempDir temp;
    ASSERT_TRUE(CopyBuilt(temp.Path(), FAMILY_MAIN | FAMILY_TABLES | FAMILY_ART));
    std::filesystem::remove(temp.File("data/images/interface/center.png"));
    const CheckReport report = CheckIn(temp.Path(), CheckLayouts);
    const std::string problems = Joined(report.Problems());
    EXPECT_NE(problems.find("layout options: does not load"), std::string::npos) << problems;
    EXPECT_NE(problems.find("the image data/images/interface/center cannot be loaded"), std::string::npos) << problems;
    // The layout's own error box, kept as a problem instead of shown.
    EXPECT_NE(problems.find("layout options: Error box: center - resource " + std::to_string(CenterIndex("options"))
                  + " ID - data/images/interface/center - not found"),
        std::string::npos)
        << problems;
}

// The game screen's menu button placed so that, resting one slide step
// right of its place after the screen slid in, it is cut by the window's
// right edge.
TEST(CheckOfADataSet, ReportsAGameMenuButtonThatLeavesTheWindow)
{
    TempDir temp;
    ASSERT_TRUE(CopyBuilt(temp.Path(), FAMILY_MAIN | FAMILY_TABLES | FAMILY_ART));
    std::vector<LayoutEntry> entries;
    for (const CatalogueEntry& e : FindTable("game_st")->mEntries) {
        entries.push_back(e.Record());
        if (std::strcmp(e.mKey, "menu") == 0)
            entries.back().mRect.mX = 712;
    }
    ASSERT_TRUE(SaveLayoutTable(temp.File("data/game_st.ddi"), entries));
    const CheckReport report = CheckIn(temp.Path(), CheckLayouts);
    EXPECT_EQ(Joined(report.Problems()),
        "layout game_st/menu: differs from the catalogue\n"
        "layout game_st/menu: the button resting at (732, 6, 80, 30) leaves the window\n");
}

// A manifest without one of the game's sounds: the game cannot take its
// handles.
TEST(CheckOfADataSet, ReportsAManifestWithoutASoundTheGameTakes)
{
    TempDir temp;
    ASSERT_TRUE(CopyBuilt(temp.Path(), FAMILY_MAIN | FAMILY_FONTS | FAMILY_SOUNDS));
    std::string manifest = ReadFileBytes(temp.File("data/data.xml"));
    const std::string line = "<Sound id=\"WIN\" path=\"win\" />";
    ASSERT_NE(manifest.find(line), std::string::npos);
    manifest.erase(manifest.find(line), line.size());
    temp.Write("data/data.xml", manifest);
    CheckReport report;
    InFolder(temp.Path(), report, [&report] { CheckManifest(report); });
    const std::string problems = Joined(report.Problems());
    EXPECT_NE(problems.find("manifest: the game cannot take every font and sound of the group Game"),
        std::string::npos)
        << problems;
}

// A cursor file whose arrow is painted a pixel left of and two above the
// hot spot, and one whose hot spot is not the software cursor's.
TEST(CheckOfADataSet, ReportsACursorWhoseArrowMissesTheHotSpot)
{
    TempDir temp;
    ASSERT_TRUE(CopyBuilt(temp.Path(), FAMILY_CURSORS));
    const Canvas picture = CursorPicture(3);
    Canvas moved(kCursorSize, kCursorSize);
    for (int y = 0; y < kCursorSize; ++y)
        for (int x = 0; x < kCursorSize; ++x)
            moved.Set(x - 1, y - 2, picture.At(x, y));
    const std::vector<std::string> files = CursorFiles();
    temp.Write(files[3], CursorFileBytes(moved, kCursorHotX, kCursorHotY));
    temp.Write(files[9], CursorFileBytes(picture, 6, 6));
    CheckReport report;
    InFolder(temp.Path(), report, [&report] { CheckCursors(report); });
    std::vector<std::string> files39;
    for (const std::string& problem : report.Problems())
        if (problem.rfind("data/images/interface/cursors/cursor", 0) != 0) // the software cursor's images: not written
            files39.push_back(problem);
    EXPECT_EQ(Joined(files39),
        "data/images/interface/cursors/3.cur: painted at (6, 6), above or left of the arrow's point at the hot "
        "spot\n"
        "data/images/interface/cursors/cur_ninja.cur: the hot spot is not the software cursor's (7, 8)\n");
}

TEST(CheckOfADataSet, ReportsASeparatorOfTwoCharacters)
{
    TempDir temp;
    ASSERT_TRUE(CopyBuilt(temp.Path(), FAMILY_MAIN));
    std::vector<TextEntry> table = TextTable();
    for (TextEntry& entry : table)
        if (std::strcmp(entry.mKey, "razdel") == 0)
            std::strcpy(entry.mText, ", ");
    ASSERT_TRUE(SaveTextTable(temp.File(TextTablePath()), table));
    const CheckReport report = CheckIn(temp.Path(), CheckTexts);
    EXPECT_EQ(Joined(report.Problems()), "text razdel: not one character\n");
}

TEST(CheckOfADataSet, ReportsATrackThatLeavesItsPlace)
{
    TempDir temp;
    ASSERT_TRUE(CopyBuilt(temp.Path(), FAMILY_MAIN | FAMILY_TABLES | FAMILY_LEVELS));
    LevelData level = MakeLevel(GameModeId::ACTION, 4, 7);
    for (TrackPoint& p : level.mTracks[0].mPoints)
        p.mY += 30;
    ASSERT_TRUE(SaveLevel(temp.File(LevelPath(GameModeId::ACTION, 4, 7)), level));
    const CheckReport report = CheckIn(temp.Path(), CheckLevels);
    ASSERT_FALSE(report.Ok());
    for (const std::string& problem : report.Problems())
        EXPECT_EQ(problem.rfind("data/levels/action/level4-7.lev", 0), 0u) << problem;
}
