/*
 * Records a copy of the null-terminated argument vector and the output path without starting a
 * program; null for either is recorded as empty.
 */
#include "platform/fake/FakeProgramSpawner.h"

namespace Kolvi {

int FakeProgramSpawner::SpawnAndWait(const char* const* argv, const char* outputPath)
{
    std::vector<std::string> items;
    for (int i = 0; argv != nullptr && argv[i] != nullptr; ++i)
        items.emplace_back(argv[i]);
    mCalls.push_back(items);
    mOutputPaths.emplace_back(outputPath != nullptr ? outputPath : "");
    return mOnSpawn ? mOnSpawn(items) : mExitCode;
}

} // namespace Kolvi
