#pragma once

#include "platform/Libraries.h"
#include "platform/audio/MusicLibraryApi.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Recording stand-ins for "bass.dll" and "fmod.dll": each call is written to
// one log as text ("ChannelStop(1)"), and answers come from a small state
// the test sets.
namespace KolviTest::MusicFakes {

std::vector<std::string>& Log();
// The log's entries that start with a prefix, in order.
std::vector<std::string> Calls(const std::string& prefix);

// ---- bass.dll ----
struct BassFake {
    // Files that load: the name's handle is handed out in order from 1.
    bool mLoadFails = false;
    std::map<uint32_t, uint32_t> mActive; // BASS_ChannelIsActive answers
    // Changed by BASS_Init, to see it put back.
    uint32_t* mSystemVolumeDuringInit = nullptr;
};
BassFake& Bass();
// Both generations; the older leaves out "BASS_SetConfig" and takes the
// older shapes of "BASS_Init" and "BASS_MusicLoad".
Kolvi::LibraryDefinition BassLibrary(bool newer);

// ---- fmod.dll ----
struct FakeSample {
    uint32_t mMode = 0;
    int mFrequency = 44100;
    uint32_t mFrames = 0;
    std::vector<uint8_t> mBytes;
    int mLoopStart = -1;
    int mLoopLength = -1;
    bool mFreed = false;
};
struct FModFake {
    // Files FSOUND_Sample_Load finds, by name.
    std::map<std::string, FakeSample> mFiles;
    std::vector<std::unique_ptr<FakeSample>> mSamples;
    std::map<int, bool> mChannelPlaying;
    std::map<uintptr_t, bool> mModulePlaying;
};
FModFake& FMod();
Kolvi::FModSample* AsSample(FakeSample* sample);
FakeSample* FromSample(Kolvi::FModSample* sample);
// Every export; `rename` decorates one of them differently (old -> new).
Kolvi::LibraryDefinition FModLibrary(const std::string& from = "", const std::string& to = "");

// Clears the log and both states.
void Reset();

} // namespace KolviTest::MusicFakes
