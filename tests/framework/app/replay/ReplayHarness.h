#pragma once

#include "framework/app/AppTestSupport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace KolviTest {

// Writes one line per update, after every UpdateTick, made of the update
// number and the parts given to it, each "name=text". Drawing state is kept
// out: a replay draws differently (a fast-forward hardly at all) but must
// come to the same state.
class DigestWriter {
public:
    explicit DigestWriter(const std::string& path);
    ~DigestWriter();
    void AddPart(const std::string& name, std::function<std::string()> part);
    void WriteLine(int update);

private:
    std::FILE* mFile = nullptr;
    std::vector<std::pair<std::string, std::function<std::string()>>> mParts;
};

// How a child run is set up.
struct ReplayRun {
    std::string mArguments; // the command line ("-record -demofile=x.dmo")
    std::string mDigestPath;
    int mLoadingMs = 500; // on the manual clock
    bool mScripted = true; // the recording's input, else none
    bool mTypeZero = false; // "0" typed as playback begins
    std::string mClipboard;
    bool mStoreCounter = false; // the settings value exists beforehand
};

// Runs the application of the replay test once, in this process; its exit
// status.
int RunReplayChild(const ReplayRun& run);

} // namespace KolviTest
