/*
 * Checks AppSettings against a fake store and the functions that split a command line. AppSettings
 * works from a key and a DemoRecorder that its owner keeps, so changing either one later changes
 * what the next call does. In playback, calls must come in the order in which they were recorded.
 */
#include "framework/app/AppSettings.h"
#include "framework/app/CommandLine.h"
#include "framework/app/DemoRecorder.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

using namespace Kolvi;

// The store reads the owner's key at every call: a key set after
// construction, as the game sets it, is the one written under, without its
// trailing separators.
TEST(AppSettingsService, TheOwnersKeyIsReadAtEveryCall)
{
    ScopedFakePlatform platform;
    FakeSettingsStore& store = platform->GetFakeSettings();
    std::atomic<int> updates { 0 };
    DemoRecorder demo(updates);
    std::string key;
    AppSettings settings(key, demo);

    // An empty key makes the write fail before the store is touched.
    EXPECT_FALSE(settings.WriteInt("Level", 3));
    EXPECT_EQ(store.mWriteCount, 0);
    // Both kinds of trailing separator are removed, while the one inside the key stays.
    key = "Vendor\\Game\\/";
    EXPECT_TRUE(settings.WriteInt("Level", 3));
    // count is asked first because operator[] on the map would create the entry it is meant to
    // find.
    ASSERT_EQ(store.mValues.count("Vendor\\Game"), 1u);
    EXPECT_EQ(store.mValues["Vendor\\Game"]["Level"], MakeDwordSetting(3));
    int level = 0;
    EXPECT_TRUE(settings.ReadInt("Level", level));
    EXPECT_EQ(level, 3);
    settings.DeleteValue("Level");
    EXPECT_FALSE(settings.ReadInt("Level", level));
}

// During playback the store is left alone: reads and writes take the
// recorded outcomes.
TEST(AppSettingsService, PlaybackLeavesTheStoreAlone)
{
    ScopedFakePlatform platform;
    FakeSettingsStore& store = platform->GetFakeSettings();
    std::atomic<int> updates { 0 };
    DemoRecorder recorder(updates);
    std::string key = "Game";
    AppSettings recording(key, recorder);
    recorder.mRecording = true;
    EXPECT_TRUE(recording.WriteInt("Score", 12));
    int score = 0;
    EXPECT_TRUE(recording.ReadInt("Score", score));

    DemoRecorder player(updates);
    player.mPlaying = true;
    // The buffer holds a write outcome followed by a read outcome with the value 12, so playback
    // below also writes first and then reads.
    player.mBuffer = recorder.mBuffer;
    AppSettings playing(key, player);
    // With the store emptied, the 12 read back can come from the recording alone; the 99 just
    // written is not remembered either.
    store.mValues.clear();
    const int reads = store.mReadCount;
    const int writes = store.mWriteCount;
    EXPECT_TRUE(playing.WriteInt("Score", 99));
    score = 0;
    EXPECT_TRUE(playing.ReadInt("Score", score));
    EXPECT_EQ(score, 12);
    EXPECT_EQ(store.mReadCount, reads);
    EXPECT_EQ(store.mWriteCount, writes);
    EXPECT_TRUE(store.mValues.empty());
}

TEST(CommandLineItems, ArgumentsFollowTheProgramName)
{
    const struct {
        const char* mLine;
        bool mHas;
        const char* mArguments;
    } cases[] = {
        { "vorns -play", true, "-play" },
        { "\"C:\\a b\\v.exe\" -record x", true, "-record x" },
        { "\"C:\\a b\\v.exe\"", false, "" },
        { "\"unclosed -play", false, "" },
        { "vorns", false, "" },
        { "", false, "" },
    };
    // A quoted program name is skipped up to its closing quote, so the space in "a b" starts no
    // arguments. Without a closing quote the whole line counts as the name.
    for (const auto& c : cases) {
        std::string arguments;
        EXPECT_EQ(CommandLineArguments(c.mLine, arguments), c.mHas) << c.mLine;
        EXPECT_EQ(arguments, c.mArguments) << c.mLine;
    }
}

TEST(CommandLineItems, NamesValuesAndQuotes)
{
    std::vector<std::pair<std::string, std::string>> items;
    // A closing quote ends its item, so each of the two spaces after it ends an empty one. A
    // callback must therefore expect empty names.
    ForEachCommandLineItem("-a=1 \"-b=x y\"  -c", [&](const std::string& name, const std::string& value) {
        items.emplace_back(name, value);
    });
    const std::vector<std::pair<std::string, std::string>> expected
        = { { "-a", "1" }, { "-b", "x y" }, { "", "" }, { "", "" }, { "-c", "" } };
    EXPECT_EQ(items, expected);
}
