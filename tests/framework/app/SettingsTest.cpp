/*
 * Checks how the application's settings are turned into stored numbers and back, and when the
 * store may be touched at all. Tests set fields on a TestApp, call WriteSettings or ReadSettings,
 * and look at the fake store's map, the demo buffer or a real file in a temporary folder. A second
 * TestApp often does the reading, so a value can only have come through the store. ReadSettings
 * marks InProgress with 1 and WriteSettings puts it back to 0.
 */
#include "AppTestSupport.h"
#include "platform/posix/FileSettingsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

using Values = std::map<std::string, SettingValue>;

SettingValue Dword(uint32_t value)
{
    return MakeDwordSetting(value);
}

// A stored number as a number, -1 for anything else (readable in failures).
long long NumberIn(const SettingValue& value)
{
    // Trying 0 to 100 covers each valid percent; a stored 150 gives -1 like a value of another
    // type.
    for (uint32_t n = 0; n <= 100; ++n)
        if (value == Dword(n))
            return n;
    return -1;
}

// A fake platform whose settings go to the real per-user settings file.
class FileSettingsPlatform : public FakePlatform {
public:
    // Replaces just the settings store in the base class; the rest of the platform stays fake.
    FileSettingsPlatform() { mSettings = std::make_unique<FileSettingsStore>(); }
};

// Points XDG_CONFIG_HOME at another folder for as long as the object lives, so the user's own
// settings are not touched. The variable belongs to the whole process.
class ConfigHomeOverride {
public:
    explicit ConfigHomeOverride(const std::string& path)
    {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            mOld = old;
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~ConfigHomeOverride()
    {
        if (mOld)
            setenv("XDG_CONFIG_HOME", mOld->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    // Empty when the variable was not set at all, which must be restored by unsetting it and not
    // by setting an empty string.
    std::optional<std::string> mOld;
};

} // namespace

TEST(Settings, AVolumeIsStoredInWholePercentsTruncated)
{
    ScopedFakePlatform platform;
    {
        TestApp app;
        app.mRegistryKey = "Vorns";
        // 0.857 is 85.7 percent and is stored as 85; rounding to the nearest would give 86.
        app.mMusicVolume = 0.857;
        app.mSfxVolume = 0.299;
        app.WriteSettings();
    }
    Values& values = platform->GetFakeSettings().mValues["Vorns"];
    EXPECT_EQ(values["MusicVolume"], Dword(85));
    EXPECT_EQ(values["SfxVolume"], Dword(29));

    TestApp app;
    app.mRegistryKey = "Vorns";
    app.ReadSettings();
    // An exact comparison: the stored 85 must come back as the very double that 0.85 stands for.
    EXPECT_EQ(app.mMusicVolume, 0.85);
    EXPECT_EQ(app.mSfxVolume, 0.29);
}

TEST(Settings, EveryWholePercentReadsBackAsItself)
{
    // 0.29 * 100 is 28.999..., and a player's profile keeps 0.7 as the float
    // 0.699999988: neither may lose a percent on each save.
    ScopedFakePlatform platform;
    Values& values = platform->GetFakeSettings().mValues["Vorns"];
    for (int percent = 0; percent <= 100; ++percent) {
        // Division, multiplication and their float forms can differ in the last bits for the same
        // percent. As a float 0.7 gives about 69.9999988, which plain truncation would store as
        // 69.
        const double sources[] = { percent / 100.0, percent * 0.01, static_cast<float>(percent / 100.0),
            static_cast<float>(percent * 0.01) };
        for (const double volume : sources) {
            SCOPED_TRACE(testing::Message() << percent << " from " << volume);
            {
                TestApp app;
                app.mRegistryKey = "Vorns";
                app.mMusicVolume = volume;
                app.mSfxVolume = volume;
                app.WriteSettings();
            }
            EXPECT_EQ(NumberIn(values["MusicVolume"]), percent);
            EXPECT_EQ(NumberIn(values["SfxVolume"]), percent);
            TestApp app;
            app.mRegistryKey = "Vorns";
            // A new application reads and saves again without any change, so a loss that builds up
            // from save to save would show here.
            app.ReadSettings();
            app.WriteSettings();
            EXPECT_EQ(NumberIn(values["MusicVolume"]), percent);
        }
    }
}

TEST(Settings, AVolumeOutsideZeroToOneIsStoredHeldToIt)
{
    // NaN, the infinities and 1e10 cannot be converted to an int in C++ without undefined
    // behaviour, so the value has to be held to its range before the conversion.
    const struct {
        const char* mName;
        double mVolume;
        long long mPercent;
    } cases[] = {
        { "NaN", std::nan(""), 0 },
        { "+infinity", HUGE_VAL, 100 },
        { "-infinity", -HUGE_VAL, 0 },
        { "1e10", 1e10, 100 },
        { "-7", -7, 0 },
        { "-0.001", -0.001, 0 },
        { "1.5", 1.5, 100 },
        { "just above 1", 1.0000001, 100 },
    };
    ScopedFakePlatform platform;
    Values& values = platform->GetFakeSettings().mValues["Vorns"];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        TestApp app;
        app.mRegistryKey = "Vorns";
        app.mMusicVolume = c.mVolume;
        app.mSfxVolume = c.mVolume;
        app.WriteSettings();
        EXPECT_EQ(NumberIn(values["MusicVolume"]), c.mPercent);
        EXPECT_EQ(NumberIn(values["SfxVolume"]), c.mPercent);
    }

    // A stored percent outside 0..100 is written back within it.
    values["MusicVolume"] = Dword(static_cast<uint32_t>(-699));
    values["SfxVolume"] = Dword(150);
    TestApp app;
    app.mRegistryKey = "Vorns";
    app.ReadSettings();
    app.WriteSettings();
    EXPECT_EQ(NumberIn(values["MusicVolume"]), 0);
    EXPECT_EQ(NumberIn(values["SfxVolume"]), 100);
}

TEST(Settings, WriteSettingsStoresEveryValue)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.mRegistryKey = "Vorns";
    // Not windowed is stored as ScreenMode 1.
    app.mIsWindowed = false;
    app.mPreferredX = 12;
    // A negative position is stored as its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
    app.mPreferredY = -1;
    app.mCustomCursorsEnabled = true;
    app.mWaitForVSync = true;
    app.WriteSettings();
    const Values expected = {
        { "MusicVolume", Dword(85) },
        { "SfxVolume", Dword(85) },
        { "Muted", Dword(0) },
        { "ScreenMode", Dword(1) },
        { "PreferredX", Dword(12) },
        { "PreferredY", Dword(0xFFFFFFFF) },
        { "CustomCursors", Dword(1) },
        { "InProgress", Dword(0) },
        { "WaitForVSync", Dword(1) },
    };
    // Comparing whole maps also catches a value that should not be there, and the nine writes show
    // that each is written once.
    EXPECT_EQ(platform->GetFakeSettings().mValues["Vorns"], expected);
    EXPECT_EQ(platform->GetFakeSettings().mWriteCount, 9);
}

TEST(Settings, OnlyAMuteByTheUserIsStored)
{
    struct Case {
        int mUserMutes;
        int mAutoMutes;
        uint32_t mStored;
    };
    // In the case of one user mute and one automatic mute the automatic one is left out and 1 is
    // stored; two automatic mutes alone store 0.
    for (const Case& c :
        { Case { 1, 0, 1 }, Case { 0, 1, 0 }, Case { 0, 2, 0 }, Case { 1, 1, 1 }, Case { 0, 0, 0 } }) {
        ScopedFakePlatform platform;
        TestApp app;
        app.mRegistryKey = "Vorns";
        for (int i = 0; i < c.mUserMutes; ++i)
            app.Mute(false);
        for (int i = 0; i < c.mAutoMutes; ++i)
            app.Mute(true);
        app.WriteSettings();
        EXPECT_EQ(platform->GetFakeSettings().mValues["Vorns"]["Muted"], Dword(c.mStored))
            << c.mUserMutes << " user, " << c.mAutoMutes << " automatic";
    }
}

TEST(Settings, AStoredMuteCountIsHeldToZeroOrOne)
{
    // 0xFFFFFFFD is -3 when read as signed, so it becomes 0, while 7 becomes 1. One unmute is then
    // enough to undo a stored mute.
    for (const auto& [stored, count] :
        std::vector<std::pair<uint32_t, int>> { { 0, 0 }, { 1, 1 }, { 7, 1 }, { 0xFFFFFFFD, 0 } }) {
        ScopedFakePlatform platform;
        platform->GetFakeSettings().mValues["Vorns"]["Muted"] = Dword(stored);
        TestApp app;
        app.mRegistryKey = "Vorns";
        app.ReadSettings();
        EXPECT_EQ(app.mMuteCount, count) << stored;
        EXPECT_EQ(app.IsMuted(), count == 1);
    }
}

TEST(Settings, WithoutAKeyNothingIsReadOrWritten)
{
    ScopedFakePlatform platform;
    FakeSettingsStore& store = platform->GetFakeSettings();
    // A decoy under the empty key: if it were read, the volume would become 0.1 instead of staying
    // at 0.85.
    store.mValues[""]["MusicVolume"] = Dword(10);
    TestApp app;
    app.ReadSettings();
    // The flag is set although nothing could be read.
    EXPECT_TRUE(app.mReadFromRegistry);
    EXPECT_EQ(app.mMusicVolume, 0.85);
    app.mMusicVolume = 0.5;
    app.WriteSettings();
    EXPECT_EQ(store.mReadCount, 0);
    EXPECT_EQ(store.mWriteCount, 0);
    EXPECT_EQ(store.mValues[""]["MusicVolume"], Dword(10));
}

TEST(Settings, TheStringTableNamesTheKey)
{
    ScopedFakePlatform platform;
    platform->GetFakeSettings().mValues["Other"]["SfxVolume"] = Dword(40);
    TestApp app;
    app.mRegistryKey = "Vorns";
    // The table's entry replaces mRegistryKey before the first value is read, so the mark for the
    // run goes under the new key as well.
    app.SetTableString("RegistryKey", "Other");
    app.ReadSettings();
    EXPECT_EQ(app.mRegistryKey, "Other");
    EXPECT_EQ(app.mSfxVolume, 0.4);
    EXPECT_EQ(platform->GetFakeSettings().mValues["Other"]["InProgress"], Dword(1));
    // count leaves the map as it is, whereas operator[] would create the "Vorns" entry.
    EXPECT_EQ(platform->GetFakeSettings().mValues.count("Vorns"), 0u);
}

TEST(Settings, ReadSettingsAppliesWhatIsFoundAndMarksTheRun)
{
    ScopedFakePlatform platform;
    Values& values = platform->GetFakeSettings().mValues["Vorns"];
    values["ScreenMode"] = Dword(1);
    values["PreferredX"] = Dword(200);
    values["CustomCursors"] = Dword(1);
    values["WaitForVSync"] = MakeStringSetting("1"); // wrong type: missing
    TestApp app;
    app.mRegistryKey = "Vorns";
    app.ReadSettings();
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_EQ(app.mPreferredX, 200);
    // A value that is not stored leaves the field at its default.
    EXPECT_EQ(app.mPreferredY, -1);
    EXPECT_TRUE(app.mCustomCursorsEnabled);
    EXPECT_FALSE(app.mWaitForVSync);
    EXPECT_EQ(app.mMusicVolume, 0.85);
    EXPECT_EQ(values["InProgress"], Dword(1));
}

TEST(Settings, ScreensaverModeLeavesInProgressAlone)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.mRegistryKey = "Vorns";
    app.mIsScreenSaver = true;
    app.ReadSettings();
    // The InProgress mark is the one write ReadSettings makes, so no writes at all means it was
    // left out.
    EXPECT_EQ(platform->GetFakeSettings().mWriteCount, 0);
}

TEST(Settings, RecordedReadSettingsEventsComeInTheirFixedOrder)
{
    ScopedFakePlatform platform;
    // Playback takes outcomes in sequence, so a changed order would give one setting the value of
    // another. InProgress is read last, before it is written.
    const std::vector<std::pair<std::string, uint32_t>> order = {
        { "MusicVolume", 70 },
        { "SfxVolume", 60 },
        { "Muted", 1 },
        { "ScreenMode", 1 },
        { "PreferredX", 12 },
        { "PreferredY", 34 },
        { "CustomCursors", 1 },
        { "WaitForVSync", 1 },
        { "InProgress", 0 },
    };
    // Every value but "PreferredY" is stored, each with its own number.
    for (const auto& [name, value] : order) {
        if (name != "PreferredY")
            platform->GetFakeSettings().mValues["Vorns"][name] = Dword(value);
    }
    TestApp app;
    app.mRegistryKey = "Vorns";
    app.mRecordingDemo = true;
    app.ReadSettings();

    Buffer& demo = app.mDemoBuffer;
    demo.RewindRead();
    for (const auto& [name, value] : order) {
        SCOPED_TRACE(name);
        // Each record opens with four zero bits and one more, followed by a five-bit code.
        EXPECT_EQ(demo.ReadBits(4, false), 0);
        EXPECT_EQ(demo.ReadBits(1, false), 0);
        ASSERT_EQ(demo.ReadBits(5, false), DemoRegistryRead);
        // This bit tells whether the value was found. If not, the record ends here after 11 bits,
        // with no type, length or data.
        const bool found = demo.ReadBits(1, false) == 1;
        EXPECT_EQ(found, name != "PreferredY");
        if (!found)
            continue;
        EXPECT_EQ(demo.ReadInt32(), 4); // REG_DWORD
        // The length must be right before four bytes are read, or the later records would be read
        // from the wrong place.
        ASSERT_EQ(demo.ReadInt32(), 4);
        uint8_t bytes[4] = {};
        demo.ReadBytes(bytes, 4);
        // The bytes are stored lowest first: 70 is 70, 0, 0, 0.
        EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, static_cast<int>(value));
    }
    // The closing write of InProgress records its success bit alone, neither name nor number.
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoRegistryWrite);
    EXPECT_EQ(demo.ReadBits(1, false), 1);
    EXPECT_TRUE(demo.AtEnd());
    EXPECT_EQ(platform->GetFakeSettings().mValues["Vorns"]["InProgress"], Dword(1));
}

TEST(Settings, PerUserPrivateFileAndNoWritesDuringPlayback)
{
    TempDir home;
    // Declared after the temporary folder, so the variable is restored before the folder is
    // removed.
    ConfigHomeOverride config(home.Path());
    FileSettingsPlatform files;
    // The installed platform is a local object here, so the previous one has to be put back before
    // this test returns.
    Platform* previous = GetInstalledPlatform();
    InstallPlatform(&files);
    {
        TestApp app;
        // Written with a trailing separator and read below without it; both must lead to the same
        // file.
        app.mRegistryKey = "Kolvi Settings Test\\";
        app.mMusicVolume = 0.5;
        app.WriteSettings();
    }
    const std::string file = FileSettingsStore::FileFor("Kolvi Settings Test");
    // Stops the test unless the path lies inside the temporary folder, so nothing below works on
    // the user's real settings.
    ASSERT_EQ(file.compare(0, home.Path().size(), home.Path()), 0) << file;
    struct stat fileInfo { };
    struct stat folderInfo { };
    ASSERT_EQ(stat(file.c_str(), &fileInfo), 0);
    ASSERT_EQ(stat(FileSettingsStore::FolderFor("Kolvi Settings Test").c_str(), &folderInfo), 0);
    // Read and write for the owner alone; the folder also needs the execute bit so that it can be
    // entered.
    EXPECT_EQ(fileInfo.st_mode & 0777, 0600u);
    EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
    std::string before;
    {
        TestApp app;
        app.mRegistryKey = "Kolvi Settings Test";
        app.ReadSettings();
        EXPECT_EQ(app.mMusicVolume, 0.5);
        // Taken after ReadSettings, whose InProgress mark has already changed the file.
        before = ReadFileBytes(file);
        ASSERT_NE(before.find("InProgress"), std::string::npos);

        // Playing a demo back: the outcomes come from the demo, the file is
        // left alone, whether or not the demo's close was replayed.
        app.mPlayingDemo = true;
        app.mMusicVolume = 0.25;
        app.WriteSettings();
        app.mDemoCloseSeen = true;
        // During playback the call reports success, but the 10 is not stored.
        EXPECT_TRUE(app.WriteRegistryInt("MusicVolume", 10));
        app.WriteSettings();
    }
    // Compared after the application is destroyed, so a write made while it shuts down would be
    // noticed too.
    EXPECT_EQ(ReadFileBytes(file), before);
    InstallPlatform(previous);
}
