#include "support/game/GameAppTestSupport.h"

#include "framework/app/AppSettings.h"
#include "game/app/RunGame.h"
#include "game/foundation/Profiles.h"
#include "platform/audio/AudioLibraries.h"
#include "platform/audio/MusicLibraryApi.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A start of the whole program with volumes in "profile.dat" that no game
// writes: what the music library is given, and what the settings and the
// profile hold after the run.

namespace {

using namespace Kolvi;
using namespace KolviTest;

using BassConfigCalls = std::vector<std::pair<uint32_t, uint32_t>>;

// The program's own "bass.dll", with its volume calls noted on the way.
struct BassConfigLog {
    std::mutex mMutex;
    BassConfigCalls mCalls;
    BassSetConfigFn mReal = nullptr;
};

BassConfigLog& TheBassConfigLog()
{
    static BassConfigLog log;
    return log;
}

uint32_t NotedSetConfig(uint32_t option, uint32_t value)
{
    BassConfigLog& log = TheBassConfigLog();
    {
        std::lock_guard<std::mutex> lock(log.mMutex);
        log.mCalls.emplace_back(option, value);
    }
    return log.mReal(option, value);
}

void DefineNotingBass(FakePlatform& platform)
{
    LibraryDefinition bass = MakeBassLibrary();
    BassConfigLog& log = TheBassConfigLog();
    std::lock_guard<std::mutex> lock(log.mMutex);
    log.mCalls.clear();
    log.mReal = reinterpret_cast<BassSetConfigFn>(bass.mExports.at("BASS_SetConfig"));
    bass.mExports["BASS_SetConfig"] = ToLibraryFunction(static_cast<BassSetConfigFn>(&NotedSetConfig));
    platform.GetLibraries().Define("bass.dll", std::move(bass));
}

// The global music volume calls made so far (options 6 and 5, music and
// streams).
BassConfigCalls BassVolumeCalls()
{
    BassConfigLog& log = TheBassConfigLog();
    std::lock_guard<std::mutex> lock(log.mMutex);
    BassConfigCalls calls;
    for (const auto& call : log.mCalls) {
        if (call.first == 5 || call.first == 6)
            calls.push_back(call);
    }
    return calls;
}

struct VolumeStartSeen {
    double mMusic = -1;
    double mSfx = -1;
    BassConfigCalls mInitCalls;
    std::string mSettingsKey;
};

// The real music interface over the library; the run ends at its first
// update.
class VolumeWatchApp : public TestGameApp {
public:
    explicit VolumeWatchApp(VolumeStartSeen& seen)
        : mSeen(seen)
    {
    }
    MusicInterface* MakeMusicInterface(Window* window) override { return KolviAppBase::MakeMusicInterface(window); }
    void Init() override
    {
        TestGameApp::Init();
        mSeen.mMusic = GetMusicVolume();
        mSeen.mSfx = GetSfxVolume();
        mSeen.mInitCalls = BassVolumeCalls();
        mSeen.mSettingsKey = AppSettings::Key(mRegistryKey);
    }
    bool Update() override
    {
        if (!mShutdown)
            Shutdown();
        return TestGameApp::Update();
    }

private:
    VolumeStartSeen& mSeen;
};

// "dword:<value>", as the settings file shows a number.
std::string SettingText(const SettingValue& value)
{
    if (value.mType != 4 || value.mData.size() != 4)
        return "type " + std::to_string(value.mType) + ", " + std::to_string(value.mData.size()) + " bytes";
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
        number = number << 8 | value.mData[static_cast<size_t>(i)];
    return "dword:" + std::to_string(number);
}

uint32_t FloatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

} // namespace

TEST(GameAppStart, ProfileVolumesOutsideZeroToOneStartWithTheDefaults)
{
    struct Case {
        const char* mName;
        float mStored;
        // What the start gives the music library, the settings after the
        // run and the profile saved.
        uint32_t mMusicPercent;
        uint32_t mSfxPercent;
        float mMusic;
        float mSfx;
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The defaults, 0.5 and 0.7, go back to the settings as 50 and 70,
    // though 0.7 as a float lies a hair below 0.7.
    const Case cases[] = {
        { "NaN", kNaN, 50, 70, 0.5f, 0.7f },
        { "-NaN", -kNaN, 50, 70, 0.5f, 0.7f },
        { "+infinity", kInf, 50, 70, 0.5f, 0.7f },
        { "-infinity", -kInf, 50, 70, 0.5f, 0.7f },
        { "1e30", 1e30f, 50, 70, 0.5f, 0.7f },
        { "-7", -7.0f, 50, 70, 0.5f, 0.7f },
        { "just above 1", std::nextafter(1.0f, 2.0f), 50, 70, 0.5f, 0.7f },
        { "0.25", 0.25f, 25, 25, 0.25f, 0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        GameAppFixture f;
        DefineNotingBass(f.Platform());
        PlayerProfile profile = MakeProfile("Ann", 1);
        profile.mFullscreen = 0;
        profile.mAcceleration = 0;
        profile.mMusicVolume = c.mStored;
        profile.mSoundVolume = c.mStored;
        f.mTree.Write("profile.dat", ProfileFileBytes({ profile }, "Ann"));

        VolumeStartSeen seen;
        RunGameOptions options;
        options.mProgramFolder = f.mTree.Path();
        options.mMakeApp = [&seen]() { return std::make_unique<VolumeWatchApp>(seen); };
        ASSERT_EQ(RunGame(options), 0);

        EXPECT_EQ(seen.mMusic, static_cast<double>(c.mMusic));
        EXPECT_EQ(seen.mSfx, static_cast<double>(c.mSfx));
        // The settings' volume first (none stored: 85), then the profile's.
        EXPECT_EQ(seen.mInitCalls,
            (BassConfigCalls { { 6, 85 }, { 5, 85 }, { 6, c.mMusicPercent }, { 5, c.mMusicPercent } }));
        for (const auto& call : BassVolumeCalls())
            EXPECT_LE(call.second, 100u) << "option " << call.first;

        auto& settings = f.Platform().GetFakeSettings().mValues[seen.mSettingsKey];
        EXPECT_EQ(SettingText(settings["MusicVolume"]), "dword:" + std::to_string(c.mMusicPercent));
        EXPECT_EQ(SettingText(settings["SfxVolume"]), "dword:" + std::to_string(c.mSfxPercent));

        const std::string saved = ReadFileBytes(f.mTree.File("profile.dat"));
        ASSERT_EQ(saved.size(), kProfileFileHeaderSize + kPlayerProfileSize);
        const PlayerProfile kept
            = DecodePlayerProfile(reinterpret_cast<const uint8_t*>(saved.data()) + kProfileFileHeaderSize);
        EXPECT_EQ(FloatBits(kept.mMusicVolume), FloatBits(c.mMusic));
        EXPECT_EQ(FloatBits(kept.mSoundVolume), FloatBits(c.mSfx));
    }
}
