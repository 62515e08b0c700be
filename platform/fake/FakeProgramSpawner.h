#pragma once

#include "platform/ProgramSpawner.h"

#include <functional>
#include <string>
#include <vector>

namespace Kolvi {

// Records every argument vector and answers with mExitCode, or with what
// mOnSpawn returns when set (it sees the vector while the caller waits).
class FakeProgramSpawner : public ProgramSpawner {
public:
    int SpawnAndWait(const char* const* argv, const char* outputPath) override;

    std::vector<std::vector<std::string>> mCalls;
    std::vector<std::string> mOutputPaths;
    std::function<int(const std::vector<std::string>&)> mOnSpawn;
    int mExitCode = 0;
};

} // namespace Kolvi
