#include "ChildProcess.h"
#include "EnvironmentOverride.h"

#include "platform/AtomicFile.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FaultyFileOps.h"
#include "platform/posix/FileSettingsStore.h"
#include "platform/posix/SettingsFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace Kolvi;
using KolviTest::EnvironmentOverride;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

namespace {

class FileSettings : public ::testing::Test {
protected:
    TempDir mTemp;
    EnvironmentOverride mConfig { "XDG_CONFIG_HOME", mTemp.Path() };
    FileSettingsStore mStore;
};

} // namespace

TEST_F(FileSettings, DwordSurvivesARestartOfTheProcess)
{
    ASSERT_TRUE(mStore.WriteValue("PopSoft\\Vorns", "MusicVolume", MakeDwordSetting(85)));
    // A fresh process reads type 4, length 4, value 85.
    EXPECT_EQ(KolviTest::RunChildHelper("read-dword", { "PopSoft\\Vorns", "MusicVolume" }), 85);

    FileSettingsStore reopened;
    SettingValue value;
    ASSERT_TRUE(reopened.ReadValue("PopSoft\\Vorns", "MusicVolume", value));
    EXPECT_EQ(value.mType, REG_DWORD);
    ASSERT_EQ(value.mData.size(), 4u);
    EXPECT_EQ(value.mData, (std::vector<uint8_t> { 85, 0, 0, 0 }));
}

TEST_F(FileSettings, ValuesLiveInAFolderNamedFromTheKey)
{
    ASSERT_TRUE(mStore.WriteValue("PopSoft\\Vorns", "ScreenMode", MakeDwordSetting(0)));
    EXPECT_EQ(FileSettingsStore::FolderFor("PopSoft\\Vorns"), mTemp.Path() + "/PopSoft-Vorns");
    EXPECT_NE(ReadFileBytes(mTemp.Path() + "/PopSoft-Vorns/settings.ini").find("ScreenMode=dword:0"),
        std::string::npos);
}

TEST_F(FileSettings, BackslashNamesLiveInTheirSubkey)
{
    ASSERT_TRUE(
        mStore.WriteValue("Vorns", "Test3D\\RuntimeError", MakeStringSetting("Blt: DDERR_SURFACELOST")));
    ASSERT_TRUE(mStore.WriteValue("Vorns", "RuntimeError", MakeDwordSetting(1)));

    SettingsTree tree;
    ASSERT_TRUE(ParseSettings(ReadFileBytes(FileSettingsStore::FileFor("Vorns")), tree));
    ASSERT_EQ(tree.count("Test3D"), 1u);
    EXPECT_EQ(tree["Test3D"]["RuntimeError"], MakeStringSetting("Blt: DDERR_SURFACELOST"));
    EXPECT_EQ(tree[""]["RuntimeError"], MakeDwordSetting(1));

    SettingValue value;
    ASSERT_TRUE(mStore.ReadValue("Vorns", "Test3D\\RuntimeError", value));
    EXPECT_EQ(value.mType, REG_SZ);
    EXPECT_EQ(std::string(value.mData.begin(), value.mData.end()), "Blt: DDERR_SURFACELOST");
}

TEST_F(FileSettings, EmptyKeyReadsNothingAndWritesNothing)
{
    SettingValue value;
    EXPECT_FALSE(mStore.WriteValue("", "MusicVolume", MakeDwordSetting(85)));
    EXPECT_FALSE(mStore.ReadValue("", "MusicVolume", value));
    EXPECT_FALSE(mStore.DeleteValue("", "MusicVolume"));
    struct stat info { };
    // Nothing at all was created in the configuration folder.
    EXPECT_EQ(ReadFileBytes(mTemp.Path() + "/_/settings.ini"), "");
    EXPECT_EQ(stat((mTemp.Path() + "/_").c_str(), &info), -1);
}

TEST_F(FileSettings, FileAndFolderAreNotWorldWritable)
{
    ASSERT_TRUE(mStore.WriteValue("Vorns", "MusicVolume", MakeDwordSetting(85)));
    struct stat file { };
    struct stat folder { };
    ASSERT_EQ(stat(FileSettingsStore::FileFor("Vorns").c_str(), &file), 0);
    ASSERT_EQ(stat(FileSettingsStore::FolderFor("Vorns").c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(FileSettings, AnOpenFolderIsClosedDownOnWrite)
{
    const std::string folder = FileSettingsStore::FolderFor("Vorns");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_TRUE(mStore.WriteValue("Vorns", "MusicVolume", MakeDwordSetting(85)));
    struct stat info { };
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FileSettings, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile)
{
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(mStore.WriteValue("Vorns", "Value" + std::to_string(i), MakeDwordSetting(i)));
    const std::string folder = FileSettingsStore::FolderFor("Vorns");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "settings.ini");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    SettingValue value;
    ASSERT_TRUE(mStore.ReadValue("Vorns", "Value3", value));
    EXPECT_EQ(value, MakeDwordSetting(3));
}

TEST_F(FileSettings, MissingValuesAndDeletes)
{
    SettingValue value;
    EXPECT_FALSE(mStore.ReadValue("Vorns", "Is3D", value));
    ASSERT_TRUE(mStore.WriteValue("Vorns", "Is3D", MakeDwordSetting(1)));
    EXPECT_TRUE(mStore.DeleteValue("Vorns", "Is3D"));
    EXPECT_FALSE(mStore.ReadValue("Vorns", "Is3D", value));
    EXPECT_FALSE(mStore.DeleteValue("Vorns", "Is3D"));
}

TEST_F(FileSettings, CorruptFileReadsAsEmptyAndIsReplacedByTheNextWrite)
{
    const std::string folder = FileSettingsStore::FolderFor("Vorns");
    const std::vector<std::string> damaged = {
        std::string("\x00\xFF\x13garbage", 10),
        "# kolvi settings 1\nMusicVolume=dword:85\n", // value outside a section
        "# kolvi settings 1\n[]\nMusicVolume=dword:99999999999\n",
        "# kolvi settings 1\n[]\nMusicVolume=hex(4):5\n",
        "# kolvi settings 1\n[]\nMusicVolume=sz:%4\n",
        "# kolvi settings 1\n[\n",
        "MusicVolume=dword:85\n",
    };
    for (const std::string& bytes : damaged) {
        mTemp.Write("Vorns/settings.ini", bytes);
        SettingValue value;
        EXPECT_FALSE(mStore.ReadValue("Vorns", "MusicVolume", value)) << bytes;
    }
    ASSERT_TRUE(mStore.WriteValue("Vorns", "SfxVolume", MakeDwordSetting(50)));
    SettingValue value;
    EXPECT_TRUE(mStore.ReadValue("Vorns", "SfxVolume", value));
}

TEST_F(FileSettings, AWriteThatFailsOnTheDiskKeepsTheStoredValues)
{
    ASSERT_TRUE(mStore.WriteValue("Vorns", "SfxVolume", MakeDwordSetting(50)));
    const std::string before = ReadFileBytes(FileSettingsStore::FileFor("Vorns"));
    FaultyFileOps ops;
    ops.FailAt(FaultyFileOps::STEP_SYNC);
    SetAtomicFileOps(&ops);
    const bool written = mStore.WriteValue("Vorns", "SfxVolume", MakeDwordSetting(60));
    SetAtomicFileOps(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileBytes(FileSettingsStore::FileFor("Vorns")), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FileSettingsStore::FolderFor("Vorns")),
                  std::filesystem::directory_iterator()),
        1);
}

TEST(SettingsFile, RoundTripKeepsEveryTypeAndByte)
{
    SettingsTree tree;
    tree[""]["MusicVolume"] = MakeDwordSetting(0xFFFFFFFFu);
    tree[""]["Name=with[odd]%chars"] = MakeStringSetting(std::string("line\nbreak \xE9 100%\x01", 17));
    tree["Test3D"]["DisplayGUID"] = SettingValue { REG_BINARY, { 0x00, 0x7F, 0x80, 0xFF } };
    tree["Test3D\\Deeper"]["Odd"] = SettingValue { 11, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    tree["Test3D"]["ShortDword"] = SettingValue { REG_DWORD, { 1, 2 } };
    const std::string text = SerializeSettings(tree);
    SettingsTree back;
    ASSERT_TRUE(ParseSettings(text, back));
    EXPECT_EQ(back, tree);
}

TEST(SettingsFile, FolderNamesAreSafe)
{
    EXPECT_EQ(SettingsFolderName("PopSoft\\Vorns"), "PopSoft-Vorns");
    EXPECT_EQ(SettingsFolderName("SOFTWARE/PopSoft\\\\Vorns\\"), "SOFTWARE-PopSoft-Vorns");
    EXPECT_EQ(SettingsFolderName("..\\..\\etc"), "..-..-etc");
    EXPECT_EQ(SettingsFolderName(".."), "_..");
    EXPECT_EQ(SettingsFolderName("\\"), "_");
    EXPECT_EQ(SettingsFolderName("a:b*c\n"), "a_b_c_");
}
