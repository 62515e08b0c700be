#include "framework/diagnostics/CrashWindowMode.h"

#include "framework/diagnostics/CrashHandOver.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

std::atomic<CrashWindowRunner> gRunner { nullptr };

} // namespace

void SetCrashWindowRunner(CrashWindowRunner runner)
{
    gRunner = runner;
}

int RunCrashWindowMode(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kCrashWindowOption) != 0)
        return -1;
    CrashWindowInputs inputs;
    if (argc != 3 || !ReadCrashWindowInputs(argv[2], inputs)) {
        std::fprintf(stderr, "The crash window's inputs could not be read\n");
        return 1;
    }
    const CrashWindowRunner runner = gRunner.load();
    return runner != nullptr ? runner(inputs) : 0;
}

} // namespace Kolvi
