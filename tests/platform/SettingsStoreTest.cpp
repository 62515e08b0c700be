/*
 * Runs the file-backed settings store against a real temporary folder and checks what lands on
 * disk. XDG_CONFIG_HOME points into that folder, so a key such as Vorns becomes a subfolder with
 * one settings.ini. The first WriteValue of a store goes to the file at once, later changes are
 * held in memory until Flush, the interval or the store's end, and WriteValueLater holds even the
 * first. The tests therefore call Flush before they read back a later change. The last two tests
 * need no store and check the text format and the folder names alone.
 */
#include "ChildProcess.h"
#include "EnvironmentOverride.h"

#include "platform/AtomicFile.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FaultyFileOps.h"
#include "platform/posix/FileSettingsStore.h"
#include "platform/posix/SettingsFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace Kolvi;
using KolviTest::EnvironmentOverride;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

namespace {

class FileSettings : public ::testing::Test {
protected:
    TempDir mTemp;
    // Members are built in this order and destroyed in reverse: the store goes first and writes
    // its waiting changes while the variable is still set and the folder still exists.
    EnvironmentOverride mConfig { "XDG_CONFIG_HOME", mTemp.Path() };
    // Changes after the first wait for Flush or the store's end: nothing
    // here depends on how fast the test runs.
    FileSettingsStore mStore { std::chrono::hours(1) };
};

// The file's text once it holds the line, or as it is after a bound that
// only ends a wait that would never succeed: the writer gets to it whenever
// the machine lets it.
std::string WaitForLine(const std::string& file, const std::string& line)
{
    // The steady clock keeps the bound at two minutes even if the system time is changed
    // meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::string text;
    while (std::chrono::steady_clock::now() < end) {
        text = ReadFileBytes(file);
        if (text.find(line) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After the bound this is the last text read, without the line, so the caller's own check
    // fails instead of the test hanging.
    return text;
}

} // namespace

TEST_F(FileSettings, DwordSurvivesARestartOfTheProcess)
{
    // No Flush is needed before the child reads: this is the store's first change, which is on
    // disk when the call returns.
    ASSERT_TRUE(mStore.WriteValue("PopSoft\\Vorns", "MusicVolume", MakeDwordSetting(85)));
    // A fresh process reads type 4, length 4, value 85.
    EXPECT_EQ(KolviTest::RunChildHelper("read-dword", { "PopSoft\\Vorns", "MusicVolume" }), 85);

    // A second store shares no memory with mStore, so its answer has to come from the file.
    FileSettingsStore reopened;
    SettingValue value;
    ASSERT_TRUE(reopened.ReadValue("PopSoft\\Vorns", "MusicVolume", value));
    EXPECT_EQ(value.mType, REG_DWORD);
    ASSERT_EQ(value.mData.size(), 4u);
    // The number is kept as four bytes, lowest first: 85 fits in the first one and the other three
    // are zero.
    EXPECT_EQ(value.mData, (std::vector<uint8_t> { 85, 0, 0, 0 }));
}

TEST_F(FileSettings, ValuesLiveInAFolderNamedFromTheKey)
{
    ASSERT_TRUE(mStore.WriteValue("PopSoft\\Vorns", "ScreenMode", MakeDwordSetting(0)));
    // The backslash between the parts of the key becomes a hyphen, giving one folder and not two
    // nested ones.
    EXPECT_EQ(FileSettingsStore::FolderFor("PopSoft\\Vorns"), mTemp.Path() + "/PopSoft-Vorns");
    EXPECT_NE(ReadFileBytes(mTemp.Path() + "/PopSoft-Vorns/settings.ini").find("ScreenMode=dword:0"),
        std::string::npos);
}

// The part of a name before the backslash picks the section, and a plain name goes to the section
// with the empty name. RuntimeError can thus exist in both places with different types and neither
// overwrites the other.
TEST_F(FileSettings, BackslashNamesLiveInTheirSubkey)
{
    ASSERT_TRUE(
        mStore.WriteValue("Vorns", "Test3D\\RuntimeError", MakeStringSetting("Blt: DDERR_SURFACELOST")));
    ASSERT_TRUE(mStore.WriteValue("Vorns", "RuntimeError", MakeDwordSetting(1)));
    // The second write is only held, and the interval of an hour would not end during the test.
    ASSERT_TRUE(mStore.Flush());

    SettingsTree tree;
    ASSERT_TRUE(ParseSettings(ReadFileBytes(FileSettingsStore::FileFor("Vorns")), tree));
    ASSERT_EQ(tree.count("Test3D"), 1u);
    EXPECT_EQ(tree["Test3D"]["RuntimeError"], MakeStringSetting("Blt: DDERR_SURFACELOST"));
    EXPECT_EQ(tree[""]["RuntimeError"], MakeDwordSetting(1));

    SettingValue value;
    ASSERT_TRUE(mStore.ReadValue("Vorns", "Test3D\\RuntimeError", value));
    EXPECT_EQ(value.mType, REG_SZ);
    // The stored string has no closing zero byte: its data is exactly as long as the text.
    EXPECT_EQ(std::string(value.mData.begin(), value.mData.end()), "Blt: DDERR_SURFACELOST");
}

// An empty key is refused by all three calls, before any folder is made for it.
TEST_F(FileSettings, EmptyKeyReadsNothingAndWritesNothing)
{
    SettingValue value;
    EXPECT_FALSE(mStore.WriteValue("", "MusicVolume", MakeDwordSetting(85)));
    EXPECT_FALSE(mStore.ReadValue("", "MusicVolume", value));
    EXPECT_FALSE(mStore.DeleteValue("", "MusicVolume"));
    struct stat info { };
    // Nothing at all was created in the configuration folder.
    EXPECT_EQ(ReadFileBytes(mTemp.Path() + "/_/settings.ini"), "");
    // "_" is the folder name given to a key that consists of separators alone. ReadFileBytes gives
    // an empty string for an absent file and for an empty one, so only stat shows that the folder
    // was not made.
    EXPECT_EQ(stat((mTemp.Path() + "/_").c_str(), &info), -1);
}

TEST_F(FileSettings, FileAndFolderAreNotWorldWritable)
{
    ASSERT_TRUE(mStore.WriteValue("Vorns", "MusicVolume", MakeDwordSetting(85)));
    struct stat file { };
    struct stat folder { };
    ASSERT_EQ(stat(FileSettingsStore::FileFor("Vorns").c_str(), &file), 0);
    ASSERT_EQ(stat(FileSettingsStore::FolderFor("Vorns").c_str(), &folder), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// The XDG base folder rule: a folder that is there keeps its mode.
TEST_F(FileSettings, AFolderThatIsThereKeepsItsModeOnWrite)
{
    const std::string folder = FileSettingsStore::FolderFor("Vorns");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    // The umask cuts the mode given to mkdir, so chmod sets the exact 0755 that is compared later.
    // It differs from the 0700 the store gives a folder it makes itself.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(mStore.WriteValue("Vorns", "MusicVolume", MakeDwordSetting(85)));
    ASSERT_TRUE(mStore.Flush());
    struct stat info { };
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The wider mask also covers the set-user, set-group and sticky bits, so a change to those
    // would show too.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(stat((folder + "/settings.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(FileSettings, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile)
{
    // Value0 is written at once and the other four wait for Flush, so the file is replaced over an
    // existing one as well as created.
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(mStore.WriteValue("Vorns", "Value" + std::to_string(i), MakeDwordSetting(i)));
    ASSERT_TRUE(mStore.Flush());
    const std::string folder = FileSettingsStore::FolderFor("Vorns");
    int entries = 0;
    // The iterator leaves out "." and ".." but does list other names that start with a dot, so a
    // hidden temporary file would be counted.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "settings.ini");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    SettingValue value;
    ASSERT_TRUE(mStore.ReadValue("Vorns", "Value3", value));
    EXPECT_EQ(value, MakeDwordSetting(3));
}

// Reading from a key that has no file yet is a plain false. DeleteValue tells whether there was a
// value to remove, so the second delete of the same name returns false.
TEST_F(FileSettings, MissingValuesAndDeletes)
{
    SettingValue value;
    EXPECT_FALSE(mStore.ReadValue("Vorns", "Is3D", value));
    ASSERT_TRUE(mStore.WriteValue("Vorns", "Is3D", MakeDwordSetting(1)));
    EXPECT_TRUE(mStore.DeleteValue("Vorns", "Is3D"));
    EXPECT_FALSE(mStore.ReadValue("Vorns", "Is3D", value));
    EXPECT_FALSE(mStore.DeleteValue("Vorns", "Is3D"));
}

// When nothing in the file can be used, a read fails, the bytes move to settings.ini.bad, and the
// next write starts a good file.
TEST_F(FileSettings, DamagedFileIsSetAsideAndReplacedByTheNextWrite)
{
    const std::string folder = FileSettingsStore::FolderFor("Vorns");
    // The first text needs its length of 10 given, since it begins with a zero byte that would end
    // a C string. The others each break one rule: 99999999999 is above the 32-bit limit of
    // 4294967295, hex(4):5 has half a byte, %4 is an escape cut short, "[" is not closed, and the
    // last lacks the heading line.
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
        // Each round needs a store of its own, so that nothing held from the round before can
        // answer the read. The .bad file of one round is replaced by that of the next.
        FileSettingsStore store;
        SettingValue value;
        EXPECT_FALSE(store.ReadValue("Vorns", "MusicVolume", value)) << bytes;
        // The damaged file is kept for a look.
        EXPECT_EQ(ReadFileBytes(folder + "/settings.ini.bad"), bytes);
        // As the first change of this store it is in the file straight away, ready to be parsed
        // below.
        ASSERT_TRUE(store.WriteValue("Vorns", "SfxVolume", MakeDwordSetting(50)));
        SettingsTree tree;
        EXPECT_TRUE(ParseSettings(ReadFileBytes(folder + "/settings.ini"), tree)) << bytes;
        EXPECT_EQ(tree[""]["SfxVolume"], MakeDwordSetting(50));
    }
}

// WriteValue reports that a value was taken, Flush whether it reached the disk. A failed Flush
// leaves the old file whole and keeps the change for another try.
TEST_F(FileSettings, AWriteThatFailsOnTheDiskKeepsTheStoredValues)
{
    ASSERT_TRUE(mStore.WriteValue("Vorns", "SfxVolume", MakeDwordSetting(50)));
    const std::string before = ReadFileBytes(FileSettingsStore::FileFor("Vorns"));
    FaultyFileOps ops;
    // The sync comes before the new file takes the old one's place, so a failure here must leave
    // the old one untouched.
    ops.FailAt(FaultyFileOps::STEP_SYNC);
    SetAtomicFileOps(&ops);
    const bool held = mStore.WriteValue("Vorns", "SfxVolume", MakeDwordSetting(60));
    const bool written = mStore.Flush();
    // The file operations are shared by the whole process. They are put back before the checks,
    // and before ops goes out of scope.
    SetAtomicFileOps(nullptr);
    EXPECT_TRUE(held);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileBytes(FileSettingsStore::FileFor("Vorns")), before);
    // One entry means that the temporary file of the failed write was removed and only
    // settings.ini is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FileSettingsStore::FolderFor("Vorns")),
                  std::filesystem::directory_iterator()),
        1);
    // The value waits for the next write.
    ASSERT_TRUE(mStore.Flush());
    EXPECT_NE(ReadFileBytes(FileSettingsStore::FileFor("Vorns")).find("SfxVolume=dword:60"), std::string::npos);
}

// Thirty writes cost two file replaces: one for the first change and one for the other 29
// together.
TEST_F(FileSettings, ARunOfWritesIsWrittenOnceAndReadsStayInMemory)
{
    FaultyFileOps ops;
    ops.FailAt(FaultyFileOps::STEP_RENAME, 0); // counts the file replaces
    SetAtomicFileOps(&ops);
    for (int round = 0; round < 3; ++round) {
        for (uint32_t i = 0; i < 10; ++i) {
            SettingValue value;
            // The result is ignored: in the first round the values do not exist yet. The read is
            // there to show that reads between writes do not force a write.
            mStore.ReadValue("Vorns", "Value" + std::to_string(i), value);
            ASSERT_TRUE(mStore.WriteValue("Vorns", "Value" + std::to_string(i), MakeDwordSetting(i + round)));
        }
    }
    // The first change is written at once, the rest together.
    const int early = ops.Calls(FaultyFileOps::STEP_RENAME);
    const bool flushed = mStore.Flush();
    const int batched = ops.Calls(FaultyFileOps::STEP_RENAME);
    // Nothing changed: nothing written; a value written as it is changes nothing.
    const bool again = mStore.Flush() && mStore.WriteValue("Vorns", "Value3", MakeDwordSetting(5));
    // Value3 ended the last round as 3 + 2 = 5, so writing 5 again leaves nothing to flush, and
    // the count stays at 2.
    const bool unchanged = mStore.Flush();
    const int after = ops.Calls(FaultyFileOps::STEP_RENAME);
    SetAtomicFileOps(nullptr);
    EXPECT_EQ(early, 1);
    EXPECT_TRUE(flushed);
    EXPECT_EQ(batched, 2);
    EXPECT_TRUE(again);
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(after, 2);
    SettingsTree tree;
    ASSERT_TRUE(ParseSettings(ReadFileBytes(FileSettingsStore::FileFor("Vorns")), tree));
    // The last round has number 2, so Value9 ends as 9 + 2 = 11.
    EXPECT_EQ(tree[""]["Value9"], MakeDwordSetting(11));
}

TEST_F(FileSettings, WaitingChangesAreWrittenWhenTheStoreGoes)
{
    {
        FileSettingsStore store { std::chrono::hours(1) };
        ASSERT_TRUE(store.WriteValue("Vorns", "InProgress", MakeDwordSetting(1)));
        ASSERT_TRUE(store.WriteValue("Vorns", "InProgress", MakeDwordSetting(0)));
        // This change and the 0 before it are still waiting when the block ends; the destructor
        // has to write both.
        ASSERT_TRUE(store.WriteValue("Vorns", "Test3D\\Version", MakeDwordSetting(2)));
    }
    SettingsTree tree;
    ASSERT_TRUE(ParseSettings(ReadFileBytes(FileSettingsStore::FileFor("Vorns")), tree));
    EXPECT_EQ(tree[""]["InProgress"], MakeDwordSetting(0));
    EXPECT_EQ(tree["Test3D"]["Version"], MakeDwordSetting(2));
}

// The 1 goes out at once and the 2 is held, so finding the 2 in the file shows that the store
// wrote it by itself once its 10 ms had passed.
TEST_F(FileSettings, WaitingChangesAreWrittenAfterTheIntervalWithoutAFlush)
{
    FileSettingsStore store { std::chrono::milliseconds(10) };
    ASSERT_TRUE(store.WriteValue("Vorns", "MusicVolume", MakeDwordSetting(1)));
    ASSERT_TRUE(store.WriteValue("Vorns", "MusicVolume", MakeDwordSetting(2)));
    EXPECT_NE(WaitForLine(FileSettingsStore::FileFor("Vorns"), "MusicVolume=dword:2").find("MusicVolume=dword:2"),
        std::string::npos);
}

// A value for later is never written on the caller's thread, not even as
// the first change: it is held until Flush, or the store's end.
TEST_F(FileSettings, AValueForLaterWaitsForFlushOrTheStoresEnd)
{
    const std::string file = FileSettingsStore::FileFor("Vorns");
    ASSERT_TRUE(mStore.WriteValueLater("Vorns", "InProgress", MakeDwordSetting(1)));
    SettingValue value;
    // A held value is already visible to readers of the same store, though the file does not exist
    // yet.
    ASSERT_TRUE(mStore.ReadValue("Vorns", "InProgress", value));
    EXPECT_EQ(value, MakeDwordSetting(1));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(mStore.Flush());
    EXPECT_NE(ReadFileBytes(file).find("InProgress=dword:1"), std::string::npos);

    {
        // mStore has flushed and has no change waiting, so it will not write its older 1 over the
        // 0 that this store leaves.
        FileSettingsStore store { std::chrono::hours(1) };
        ASSERT_TRUE(store.WriteValueLater("Vorns", "InProgress", MakeDwordSetting(0)));
        EXPECT_NE(ReadFileBytes(file).find("InProgress=dword:1"), std::string::npos);
    }
    EXPECT_NE(ReadFileBytes(file).find("InProgress=dword:0"), std::string::npos);
}

// No write is made on the caller's thread here, so the line can reach the file only through the
// store's own writer.
TEST_F(FileSettings, AValueForLaterIsWrittenByTheWriterWithoutAFlush)
{
    FileSettingsStore store { std::chrono::milliseconds(10) };
    ASSERT_TRUE(store.WriteValueLater("Vorns", "InProgress", MakeDwordSetting(1)));
    EXPECT_NE(WaitForLine(FileSettingsStore::FileFor("Vorns"), "InProgress=dword:1").find("InProgress=dword:1"),
        std::string::npos);
}

// One bad line costs only what depends on it. "8x" is no number, so SfxVolume is lost. "[Test3D"
// is not closed, so the Version below it is not found under Test3D. The correct heading that
// follows opens the section again, and Is3D is read.
TEST_F(FileSettings, ADamagedLineIsDroppedTheRestKeptAndTheFileSetAside)
{
    const std::string bytes = "# kolvi settings 1\n[]\nMusicVolume=dword:85\nSfxVolume=dword:8x\n"
                              "ScreenMode=dword:1\n[Test3D\nVersion=dword:2\n[Test3D]\nIs3D=dword:1\n";
    mTemp.Write("Vorns/settings.ini", bytes);
    FakePlatform platform;
    Platform* before = GetInstalledPlatform();
    // The fake platform collects debug lines. The one installed before is put back ahead of the
    // checks, so a failed ASSERT cannot leave a pointer to a destroyed object.
    InstallPlatform(&platform);
    SettingValue music;
    SettingValue sfx;
    SettingValue mode;
    SettingValue version;
    SettingValue is3D;
    const bool readMusic = mStore.ReadValue("Vorns", "MusicVolume", music);
    const bool readSfx = mStore.ReadValue("Vorns", "SfxVolume", sfx);
    const bool readMode = mStore.ReadValue("Vorns", "ScreenMode", mode);
    const bool readVersion = mStore.ReadValue("Vorns", "Test3D\\Version", version);
    const bool readIs3D = mStore.ReadValue("Vorns", "Test3D\\Is3D", is3D);
    InstallPlatform(before);

    EXPECT_TRUE(readMusic);
    EXPECT_EQ(music, MakeDwordSetting(85));
    EXPECT_FALSE(readSfx);
    EXPECT_TRUE(readMode);
    EXPECT_EQ(mode, MakeDwordSetting(1));
    EXPECT_FALSE(readVersion);
    EXPECT_TRUE(readIs3D);
    const std::string folder = FileSettingsStore::FolderFor("Vorns");
    EXPECT_EQ(ReadFileBytes(folder + "/settings.ini.bad"), bytes);
    // Reading alone does not rewrite settings.ini: the bytes are copied to the .bad file and the
    // original stays until a later write.
    EXPECT_EQ(ReadFileBytes(folder + "/settings.ini"), bytes);
    const std::vector<std::string>& lines = platform.GetFakeProcess().mDebugLines;
    // Five reads and two damaged places give a single line, as the file is reported once and not
    // for each value.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(folder + "/settings.ini.bad"), std::string::npos) << lines[0];
}

TEST(SettingsFile, RoundTripKeepsEveryTypeAndByte)
{
    SettingsTree tree;
    tree[""]["MusicVolume"] = MakeDwordSetting(0xFFFFFFFFu);
    // The name holds "=", "[", "]" and "%", which the format uses itself, and the text holds a
    // line break. Unless both are escaped, the parser would split them in the wrong place.
    tree[""]["Name=with[odd]%chars"] = MakeStringSetting(std::string("line\nbreak \xE9 100%\x01", 17));
    tree["Test3D"]["DisplayGUID"] = SettingValue { REG_BINARY, { 0x00, 0x7F, 0x80, 0xFF } };
    tree["Test3D\\Deeper"]["Odd"] = SettingValue { 11, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    // Two bytes are too short for the dword:number form, which always reads back as four. The
    // value has to be saved in a way that keeps its length.
    tree["Test3D"]["ShortDword"] = SettingValue { REG_DWORD, { 1, 2 } };
    const std::string text = SerializeSettings(tree);
    SettingsTree back;
    ASSERT_TRUE(ParseSettings(text, back));
    EXPECT_EQ(back, tree);
}

TEST(SettingsFile, FolderNamesAreSafe)
{
    EXPECT_EQ(SettingsFolderName("PopSoft\\Vorns"), "PopSoft-Vorns");
    // Both kinds of slash separate parts, and empty parts vanish: the double separator gives one
    // hyphen and the one at the end gives none.
    EXPECT_EQ(SettingsFolderName("SOFTWARE/PopSoft\\\\Vorns\\"), "SOFTWARE-PopSoft-Vorns");
    // Without separators the dots are harmless inside a longer name, but ".." alone would mean the
    // parent folder, so it gets a "_" in front.
    EXPECT_EQ(SettingsFolderName("..\\..\\etc"), "..-..-etc");
    EXPECT_EQ(SettingsFolderName(".."), "_..");
    EXPECT_EQ(SettingsFolderName("\\"), "_");
    EXPECT_EQ(SettingsFolderName("a:b*c\n"), "a_b_c_");
}
