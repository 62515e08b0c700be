#pragma once

#include "platform/ProgramSpawner.h"

namespace Kolvi {

// posix_spawnp with an argument vector, then waitpid.
class PosixProgramSpawner : public ProgramSpawner {
public:
    int SpawnAndWait(const char* const* argv, const char* outputPath) override;
    int SpawnAndWaitForReady(const char* const* argv, const char* readyPath, int limitMs) override;
};

} // namespace Kolvi
