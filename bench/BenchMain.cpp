#include "platform/system/headless/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

// The benchmark program's entry point. The readers and the play harness it
// times reach their files through the platform's files axis: the headless
// system platform is installed first (a case may install a fake over it).
int main(int argc, char** argv)
{
    Kolvi::InstallHeadlessPlatform();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
