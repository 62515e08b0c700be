#pragma once

#include "MusicFakes.h"
#include "SoundTestSupport.h"
#include "framework/sound/AudioLibraryBindings.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/util/StringUtil.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace KolviTest {

// Thrown by the exit function of a missing library.
struct LibraryExit {
    int mCode;
};

inline Kolvi::SoundExitFunction ThrowingExit()
{
    return [](int code) { throw LibraryExit { code }; };
}

// A fake platform, a fresh working folder and the log of the recording
// libraries cleared; the program's own libraries stay unless replaced.
class MusicRig {
public:
    MusicRig()
    {
        MusicFakes::Reset();
        mOldFolder = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    ~MusicRig() { std::filesystem::current_path(mOldFolder); }

    Kolvi::FakePlatform& Platform() { return mPlatform.Get(); }
    Kolvi::Libraries& Libraries() { return mPlatform->GetLibraries(); }
    void UseFakeBass(bool newer) { Libraries().Define("bass.dll", MusicFakes::BassLibrary(newer)); }
    void UseFakeFMod() { Libraries().Define("fmod.dll", MusicFakes::FModLibrary()); }
    std::vector<int16_t> Render(int frames) { return mPlatform->GetAudio().Render(frames); }
    std::vector<Kolvi::FakeMessageBoxes::Shown>& Boxes() { return mPlatform->GetFakeMessageBoxes().mShown; }
    std::unique_ptr<Kolvi::Window> MakeWindow()
    {
        return mPlatform->GetWindows().CreateWindow(Kolvi::WindowDesc {});
    }

private:
    Kolvi::ScopedFakePlatform mPlatform;
    TempDir mDir;
    std::filesystem::path mOldFolder;
};

// A volume from outside (a player's file, the settings store) and the
// hundredths it reaches a library as: held to 0..1, then cut towards zero.
struct WildVolume {
    const char* mName;
    double mVolume;
    int mPercent;
};

inline const WildVolume kWildVolumes[] = {
    { "NaN", std::nan(""), 0 },
    { "-NaN", -std::nan(""), 0 },
    { "+infinity", HUGE_VAL, 100 },
    { "-infinity", -HUGE_VAL, 0 },
    { "largest double", 1.7976931348623157e308, 100 },
    { "hundredths beyond an int", 3e7, 100 },
    { "-7", -7, 0 },
    { "-0.001", -0.001, 0 },
    { "just above 1", 1.0000001, 100 },
    { "0", 0, 0 },
    { "1", 1, 100 },
    { "0.5", 0.5, 50 },
    { "0.999", 0.999, 99 },
};

} // namespace KolviTest
